# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the Debian changelog from the releases the AppStream data lists, newest first:
#   cmake -DMETAINFO=... -DREVISION=1 -DMAINTAINER="..." -DOUT=changelog -P DebianChangelog.cmake
# Each entry's date is its release's date, so the file is the same on every build.

file(READ "${METAINFO}" metainfo)
string(REGEX MATCHALL "<release [^>]*>" releases "${metainfo}")
if(NOT releases)
  message(FATAL_ERROR "${METAINFO} lists no release")
endif()

# Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
function(days_from_civil year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  if(month GREATER 2)
    math(EXPR mp "${month} - 3")
  else()
    math(EXPR mp "${month} + 9")
  endif()
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

set(text "")
foreach(release IN LISTS releases)
  if(NOT release MATCHES "version=\"([^\"]+)\"")
    continue()
  endif()
  set(version "${CMAKE_MATCH_1}")
  if(NOT release MATCHES "date=\"([0-9]+)-([0-9]+)-([0-9]+)\"")
    message(FATAL_ERROR "release ${version} in ${METAINFO} has no date")
  endif()
  set(y "${CMAKE_MATCH_1}")
  set(m "${CMAKE_MATCH_2}")
  set(d "${CMAKE_MATCH_3}")
  # A leading zero would read as octal.
  string(REGEX REPLACE "^0" "" m "${m}")
  string(REGEX REPLACE "^0" "" d "${d}")
  days_from_civil(${y} ${m} ${d} days)
  math(EXPR seconds "${days} * 86400")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP stamp "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(APPEND text
    "vellora (${version}-${REVISION}) unstable; urgency=medium\n\n"
    "  * Release ${version}.\n\n"
    " -- ${MAINTAINER}  ${stamp}\n\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" text "${text}")
file(WRITE "${OUT}" "${text}")
