# SPDX-License-Identifier: GPL-2.0-or-later
# The database file backends under libFuzzer (included by fuzz/CMakeLists.txt).
add_executable(fuzz_database ${CMAKE_CURRENT_LIST_DIR}/fuzz_database.cpp)
target_compile_options(fuzz_database PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
target_link_options(fuzz_database PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_database PRIVATE labelcore)
