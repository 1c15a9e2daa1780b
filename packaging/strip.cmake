# SPDX-License-Identifier: GPL-2.0-or-later
# Run by CPack before it packs: strips the programs as Debian's dh_strip does,
# with the compilers' .comment and .note sections.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(file IN LISTS files)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${file}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip ${file} failed")
  endif()
endforeach()
