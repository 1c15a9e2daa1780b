# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: `cpack -G DEB` in a build folder (or scripts/package.sh).
# Every install rule uses a relative destination, so the package installs under /usr
# whatever CMAKE_INSTALL_PREFIX the build folder was configured with.

set(VELLORA_MAINTAINER "Unnamed Packager (set VELLORA_MAINTAINER) <packager@vellora.invalid>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")
set(VELLORA_DEBIAN_REVISION 1 CACHE STRING "The Debian revision after the version")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vellora")
set(CPACK_PACKAGE_CONTACT "${VELLORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label designer and printer for A4 label sheets")
# Lines up to 80 characters; an empty line starts a paragraph. The German
# description is the AppStream data's.
set(CPACK_PACKAGE_DESCRIPTION [[
Vellora designs self-adhesive labels at their real size in millimetres and
prints them onto A4 label sheets, beginning at any column and row of the
sheet, also one label per record of a linked database table. A label holds
texts, pictures, bar codes, lines, rectangles and ellipses.

The suite has a German user interface. It contains the designer vellora, the
batch printer tamrit, the icon converter pelmor and the command-line tool
lbltool, and a catalogue of label sheet products.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped by packaging/strip.cmake, as Debian strips its packages.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/strip.cmake)

set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELLORA_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link come from dpkg-shlibdeps; the rest is loaded at run time:
# the default font Arial through its metric twin Liberation Sans, a fallback font, Qt's
# German texts, the SQLite driver for the example database, the icon theme's folders.
# Printing runs lp and lpoptions (cups-client); a CUPS server may be another machine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n, libqt6sql6-sqlite, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, libqt6sql6-psql")

# Debian's documentation files: the copyright, the changelog from the releases the
# AppStream data lists, and lintian's overrides with their reasons.
set(VELLORA_METAINFO ${CMAKE_SOURCE_DIR}/data/io.github.vellora.Vellora.metainfo.xml)
set(VELLORA_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${VELLORA_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -DMETAINFO=${VELLORA_METAINFO} -DREVISION=${VELLORA_DEBIAN_REVISION}
          "-DMAINTAINER=${VELLORA_MAINTAINER}" -DOUT=${CMAKE_BINARY_DIR}/packaging/changelog.Debian
          -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${VELLORA_METAINFO} ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMENT "Debian changelog" VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${VELLORA_CHANGELOG})
set(VELLORA_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vellora)
install(FILES packaging/copyright ${VELLORA_CHANGELOG} DESTINATION ${VELLORA_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vellora)

include(CPack)
