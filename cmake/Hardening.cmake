# SPDX-License-Identifier: GPL-2.0-or-later
# Compiles and links with the hardening flags Debian builds its packages with, as
# dpkg-buildflags gives them with every hardening feature on: fortified functions,
# stack protector, read-only relocations bound at start (relro, bind-now), PIE.
# Optimisation and debug information stay the build type's; sanitizer and fuzz
# builds and unoptimised ones (the fortify checks need -O) go without.
option(VELLORA_HARDENING "Build with dpkg-buildflags' hardening flags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(VELLORA_HARDENING AND DPKG_BUILDFLAGS AND NOT VELLORA_SANITIZE AND NOT VELLORA_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build's own: optimisation, debug information, the source path map.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    list(APPEND VELLORA_HARDENING_FLAGS ${flags})
  endforeach()
  # Every program a position-independent executable.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  message(STATUS "Hardening: ${VELLORA_HARDENING_FLAGS}")
endif()
