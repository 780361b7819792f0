# make deb: one Debian package of both programs and their stand-ins, installed
# under /usr, that lintian passes. Its dependencies are Debian's own packages,
# found by dpkg-shlibdeps from the binaries, plus what no binary links but the
# program cannot work without.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sorvane authors")
# The project has no domain of its own yet: the contact is a placeholder.
set(CPACK_PACKAGE_CONTACT "The Sorvane authors <maintainers@sorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "map folders to drive letters and restore them at login")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvane makes a folder appear as a drive letter (a link such as Z: in a drives
folder) and keeps up to ten such mappings. The manager sorvane edits them in a
Japanese window; the restorer sorvboot puts them back at login.
Sorvane is freeware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins that open the windows, Qt's own texts in Japanese, a
# font for the Japanese texts (else every one is boxes), and the opener of the
# file manager for the explorer item.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic | fonts-noto-cjk, xdg-utils")
# The only file under /etc, the autostart entry, is the administrator's to change.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/conffiles)

# cpack, like `make install`, first builds everything; `make deb` and `make install`
# build beforehand anyway, and the package test must not start a second build of
# the very tree that the other tests are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)
