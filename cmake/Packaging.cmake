# make deb: one Debian package of both programs and their stand-ins, installed
# under /usr. Its dependencies are Debian's own packages, found by dpkg-shlibdeps
# from the binaries, plus the Qt platform plugins that no binary links directly.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sorvane authors")
set(CPACK_PACKAGE_CONTACT "The Sorvane authors <sorvane@localhost>")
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The file manager for the explorer item, and fonts for the Japanese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic | fonts-noto-cjk")

# cpack, like `make install`, first builds everything; `make deb` and `make install`
# build beforehand anyway, and the package test must not start a second build of
# the very tree that the other tests are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)
