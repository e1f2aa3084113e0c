#include "platform/movies/ffmpeg_library.h"

extern "C" {
#include <libavutil/macros.h>
}

namespace {

// The libraries by the names they were built against (their major
// versions are their ABI); each brings the FFmpeg libraries it needs.
#define VARN_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)

FfmpegLibrary gLibrary;

bool Load(FfmpegLibrary& table) {
  SharedLibraries libraries;
  for (const char* name :
       {VARN_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), VARN_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
        VARN_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR)}) {
    if (!libraries.OpenFirstOf({name})) return false;
  }
  bool complete = true;
  VARN_FFMPEG_FUNCTIONS(VARN_LIBRARY_FIND)
  return complete;
}

}  // namespace

const FfmpegLibrary* LoadFfmpeg() {
  static const bool loaded = Load(gLibrary);
  return loaded ? &gLibrary : nullptr;
}

const FfmpegLibrary& Ffmpeg() { return gLibrary; }
