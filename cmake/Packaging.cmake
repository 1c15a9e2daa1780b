# The Debian package: `cpack -G DEB` in a build folder (or scripts/package.sh).
# Every install rule uses a relative destination, so the package installs under /usr
# whatever CMAKE_INSTALL_PREFIX the build folder was configured with.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vellora")
set(CPACK_PACKAGE_CONTACT "Vellora maintainers <maintainers@vellora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Etiketten entwerfen und auf A4-Etikettenbögen drucken")
set(CPACK_PACKAGE_DESCRIPTION
  "A label suite for A4 label sheets with a German user interface: the designer vellora,\n"
  "the batch printer tamrit, the icon converter pelmor and the command-line tool lbltool.\n"
  "Labels are designed at their real size and printed onto any column and row of a sheet,\n"
  "also with one label per record of a linked database table.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link come from dpkg-shlibdeps; the rest is loaded at run time:
# the default font Arial through its metric twin Liberation Sans, a fallback font, Qt's
# German texts, the SQLite driver for the example database, the icon theme's folders.
# Printing needs a CUPS server; lpoptions (cups-client) sets the default printer.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n, libqt6sql6-sqlite, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")

include(CPack)
