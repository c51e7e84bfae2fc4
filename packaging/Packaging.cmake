# The Debian package: `cpack -G DEB` in a build folder (scripts/check-package.sh
# builds and checks it). Its dependencies are what dpkg-shlibdeps finds in the
# programs, plus libheif, which the HEIF reader opens at run time.
set(CPACK_PACKAGE_NAME mirell)
set(CPACK_PACKAGE_VENDOR "Mirell developers")
set(CPACK_PACKAGE_CONTACT "Mirell developers <mirell@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo viewer, retoucher and photo printer")
set(CPACK_PACKAGE_DESCRIPTION
  "Mirell shows one picture at a time (BMP, JPEG, TIFF, GIF, Targa, PNG, WebP;
HEIC/HEIF and AVIF read only), retouches it inside a processing region with
one level of undo, stores it, works through image lists (thumbnails, slide
show, batch conversion, renaming, folder-wide correction) and prints it:
plainly, placed, as Japanese calendars, postcard reports and sticker and
contact sheets. Its user interface is Japanese. mirell-cli does the batch
and print work from scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/mirell/mirell")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libheif1")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# Debian's layout inside the package: compressed manual pages and the
# package's own changelog.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb_staging.cmake)
set(MIRELL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
include(CPack)
