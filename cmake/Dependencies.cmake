# Libraries from Debian that the player links. Later subsystems add theirs here
# (and their packages to tools/packages.txt).
set(VARN_DEPENDENCY_LIBS)

# Platform layer: window and devices, images, fonts.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VARN_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VARN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VARN_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(VARN_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VARN_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(VARN_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(VARN_ZLIB REQUIRED IMPORTED_TARGET zlib)
# The internet download.
pkg_check_modules(VARN_CURL REQUIRED IMPORTED_TARGET libcurl)
list(APPEND VARN_DEPENDENCY_LIBS
     PkgConfig::VARN_SDL2 PkgConfig::VARN_FREETYPE PkgConfig::VARN_FONTCONFIG
     PkgConfig::VARN_PNG PkgConfig::VARN_JPEG PkgConfig::VARN_TIFF PkgConfig::VARN_ZLIB
     PkgConfig::VARN_CURL)
# Movies on pictures.
pkg_check_modules(VARN_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
list(APPEND VARN_DEPENDENCY_LIBS PkgConfig::VARN_FFMPEG)
