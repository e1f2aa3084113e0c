#include "platform/ffmpeg_library.h"

#include <dlfcn.h>

#include <array>

extern "C" {
#include <libavutil/macros.h>
}

namespace {

// The libraries by the names they were built against (their major
// versions are their ABI); each brings the FFmpeg libraries it needs.
#define VARN_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
constexpr std::array<const char*, 3> kLibraries = {VARN_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
                                                   VARN_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
                                                   VARN_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR)};

FfmpegLibrary gLibrary;

bool Load() {
  std::array<void*, kLibraries.size()> handles{};
  for (size_t i = 0; i < kLibraries.size(); ++i) {
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) return false;
  }
  // A library's handle finds its dependencies' functions too.
  auto find = [&](const char* name) -> void* {
    for (void* handle : handles) {
      if (void* function = dlsym(handle, name)) return function;
    }
    return nullptr;
  };
  bool complete = true;
#define VARN_FFMPEG_FIND(name)                                            \
  gLibrary.name = reinterpret_cast<decltype(gLibrary.name)>(find(#name)); \
  complete = complete && gLibrary.name != nullptr;
  VARN_FFMPEG_FUNCTIONS(VARN_FFMPEG_FIND)
#undef VARN_FFMPEG_FIND
  return complete;
}

}  // namespace

const FfmpegLibrary* LoadFfmpeg() {
  static const bool loaded = Load();
  return loaded ? &gLibrary : nullptr;
}

const FfmpegLibrary& Ffmpeg() { return gLibrary; }
