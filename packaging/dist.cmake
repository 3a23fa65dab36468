# make dist: the packages a user downloads, made by CPack from the install rules. The
# cross build makes the zip for Windows, the Linux build the Debian package; both
# land in TOVARINE_DIST_DIR.
set(TOVARINE_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where make dist puts the packages")

set(CPACK_PACKAGE_NAME tovarine-lite)
set(CPACK_PACKAGE_VENDOR "The Tovarine Lite authors")
# The address is the one of packaging/changelog's entries.
set(CPACK_PACKAGE_CONTACT "The Tovarine Lite authors <tovarine-lite@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puts next-page image preloading into static HTML pages")
# Lines of the package description are kept within 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION [[
addTovarineLite puts a short script into each HTML page it is given: while
a visitor reads the page, the browser fetches the images of the page that
follows. delTovarineLite takes it out again: the page comes back byte for
byte, with two exceptions (a line break in front of the body tag that cannot
be told from the page's own, and the ">" that closed a page ending inside its
body tag). Both work in a small window or in the terminal, and honour
Shift-JIS pages.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${TOVARINE_DIST_DIR})
set(CPACK_STRIP_FILES TRUE)
# The packages are named after the release, without the build's letter.
set(CPACK_PACKAGE_VERSION ${TOVARINE_RELEASE})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tovarine-lite-${TOVARINE_RELEASE}-windows-x64)
  # The files sit at the top of the zip: Explorer's "Extract all" makes the folder.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION web)
  # The libraries come from dpkg-shlibdeps; the window draws its text in IPA Gothic.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
endif()

include(CPack)
