# The Debian package: `cpack -G DEB` in a build folder (or scripts/package) makes
# koruvan_VERSION_ARCH.deb holding exactly what `cmake --install` puts under /usr.
# dpkg-shlibdeps finds the libraries the programs link; the rest of what they need at run
# time is named here by hand.

find_program(KORUVAN_DPKG dpkg)
if(KORUVAN_DPKG)
  execute_process(COMMAND ${KORUVAN_DPKG} --print-architecture OUTPUT_VARIABLE KORUVAN_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(KORUVAN_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koruvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Koruvan")
set(CPACK_PACKAGE_CONTACT "Koruvan developers <koruvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese personal seal (hanko) designer, engraver and shop client")
set(CPACK_PACKAGE_DESCRIPTION
    "Koruvan designs the face of a Japanese personal seal on a monochrome raster, previews its\n"
    "impression, letters a name in six typefaces, turns the design into G-code and streams it to\n"
    "a small GRBL-style CNC engraver, or orders the seal from an online shop. The package holds\n"
    "the desktop program, the command line (koruvan-cli) and two local stand-ins for trying it\n"
    "without hardware or network: machine-sim (an engraver on a pseudo-terminal) and\n"
    "shop-server (the shop).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEBIAN_FILE_NAME "koruvan_${PROJECT_VERSION}_${KORUVAN_DEB_ARCH}.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KORUVAN_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so not seen by dpkg-shlibdeps: the lettering's typefaces and fallbacks (read by
# path), the UI font and the Japanese texts of Qt's own dialogs. (The SVG icon engine comes
# with libqt6svg6, which the programs link.)
set(KORUVAN_RUNTIME_DEPENDS
    fonts-noto-cjk
    fonts-noto-cjk-extra
    fonts-ipamj-mincho
    fonts-oradano-mincho-gsrr
    fonts-klee
    fonts-kouzan-mouhitsu
    qt6-translations-l10n)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${KORUVAN_RUNTIME_DEPENDS}")
# The order page and the shop's pages open in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

include(CPack)
