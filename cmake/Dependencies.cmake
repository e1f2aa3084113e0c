# Libraries from Debian that the player links. Later subsystems add theirs here
# (and their packages to tools/packages.txt).
set(VARN_DEPENDENCY_LIBS)

# Platform layer: window and devices, images, fonts.
find_package(PkgConfig REQUIRED)
# The window back end loads SDL when it first needs the display
# (platform/backends/sdl_library.cpp), and the Xlib under SDL's X11 driver with it
# (the player answers a lost X connection itself): a headless run loads
# neither, so the player compiles against their headers only.
pkg_check_modules(VARN_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VARN_X11 REQUIRED IMPORTED_TARGET x11>=1.7)
add_library(varn_sdl_headers INTERFACE)
target_include_directories(varn_sdl_headers INTERFACE ${VARN_SDL2_INCLUDE_DIRS} ${VARN_X11_INCLUDE_DIRS})
target_compile_options(varn_sdl_headers INTERFACE ${VARN_SDL2_CFLAGS_OTHER})
pkg_check_modules(VARN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VARN_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(VARN_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VARN_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(VARN_ZLIB REQUIRED IMPORTED_TARGET zlib)
list(APPEND VARN_DEPENDENCY_LIBS
     varn_sdl_headers PkgConfig::VARN_FREETYPE PkgConfig::VARN_FONTCONFIG
     PkgConfig::VARN_PNG PkgConfig::VARN_JPEG PkgConfig::VARN_ZLIB)
# The player loads libtiff when the first TIFF image is decoded
# (platform/images/tiff_library.cpp), so it compiles against the header only; the
# tests' image writer links it.
pkg_check_modules(VARN_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
add_library(varn_tiff_headers INTERFACE)
target_include_directories(varn_tiff_headers INTERFACE ${VARN_TIFF_INCLUDE_DIRS})
list(APPEND VARN_DEPENDENCY_LIBS varn_tiff_headers)
# The internet download: the player loads libcurl when the first download
# starts (platform/net/curl_library.cpp), so it compiles against the header only.
pkg_check_modules(VARN_CURL REQUIRED IMPORTED_TARGET libcurl)
add_library(varn_curl_headers INTERFACE)
target_include_directories(varn_curl_headers INTERFACE ${VARN_CURL_INCLUDE_DIRS})
list(APPEND VARN_DEPENDENCY_LIBS varn_curl_headers)

# Sound: decoders for the mixer and the MIDI synthesiser.
pkg_check_modules(VARN_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(VARN_OPUSFILE REQUIRED IMPORTED_TARGET opusfile)
pkg_check_modules(VARN_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(VARN_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(VARN_FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
list(APPEND VARN_DEPENDENCY_LIBS PkgConfig::VARN_VORBISFILE PkgConfig::VARN_OPUSFILE PkgConfig::VARN_MPG123)
# The player loads libsndfile when the first WAV sound opens
# (platform/sound/sndfile_library.cpp), so it compiles against the header only; the
# tests' sound writer links it.
add_library(varn_sndfile_headers INTERFACE)
target_include_directories(varn_sndfile_headers INTERFACE ${VARN_SNDFILE_INCLUDE_DIRS})
list(APPEND VARN_DEPENDENCY_LIBS varn_sndfile_headers)
# The player loads the synthesiser's library when the first MIDI song plays
# (sound/fluidsynth_library.cpp), so it compiles against the headers only.
add_library(varn_fluidsynth_headers INTERFACE)
target_include_directories(varn_fluidsynth_headers INTERFACE ${VARN_FLUIDSYNTH_INCLUDE_DIRS})
list(APPEND VARN_DEPENDENCY_LIBS varn_fluidsynth_headers)
# Encoders the tests use to write their sound and TIFF image fixtures.
pkg_check_modules(VARN_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis)
pkg_check_modules(VARN_OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(VARN_OGG REQUIRED IMPORTED_TARGET ogg)
set(VARN_TEST_SOUND_LIBS PkgConfig::VARN_VORBISENC PkgConfig::VARN_OPUS PkgConfig::VARN_OGG PkgConfig::VARN_SNDFILE
    PkgConfig::VARN_TIFF)
# Movies on pictures: the player loads FFmpeg when the first movie opens
# (platform/movies/ffmpeg_library.cpp), so it compiles against the headers only;
# the tests' movie writer links it.
pkg_check_modules(VARN_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
add_library(varn_ffmpeg_headers INTERFACE)
target_include_directories(varn_ffmpeg_headers INTERFACE ${VARN_FFMPEG_INCLUDE_DIRS})
list(APPEND VARN_DEPENDENCY_LIBS varn_ffmpeg_headers ${CMAKE_DL_LIBS})
list(APPEND VARN_TEST_SOUND_LIBS PkgConfig::VARN_FFMPEG)
