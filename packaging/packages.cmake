# CPack: `cpack -G DEB` in the Linux release build, `cpack -G ZIP` in the
# Windows build.
set(CPACK_PACKAGE_NAME kestavo)
set(CPACK_PACKAGE_VENDOR Kestavo)
set(CPACK_PACKAGE_CONTACT "${KESTAVO_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KESTAVO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop lock panel with a password")
set(CPACK_PACKAGE_DESCRIPTION [=[
Kestavo shows a small skinned panel with a password box and a Lock button.
Locked, it covers every monitor, holds the pointer inside the panel,
keeps its window above all others and takes the keyboard from other
programs, natively on X11 and on Wayland compositors that offer the layer
shell. It refuses to close until the same password is typed again; an
emergency exit (both mouse buttons held over the keys icon) ends it at once.]=])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kestavo-${PROJECT_VERSION}-win64")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)  # where Debian keeps its screen lockers
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' packages come from the binary; the fonts the panel's
  # texts are drawn in are named here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-gbsn00lp, fonts-arphic-gkai00mp, libpam-runtime")
  # Loaded only to find a stand-in for a face missing from its package's
  # place, so not among the libraries the binary links.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libfontconfig1")
  set(CPACK_STRIP_FILES ON)
  # The PAM service is the administrator's to change.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/conffiles")
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake")
  set(CPACK_KESTAVO_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
  set(CPACK_KESTAVO_MANDIR "${CMAKE_INSTALL_MANDIR}")
endif()

include(CPack)
