#include "sound/fluidsynth_library.h"

#include <dlfcn.h>

namespace {

// The library by the name of the ABI the headers describe, else by the
// development name that the headers' package installs beside them.
constexpr const char* kLibraries[] = {"libfluidsynth.so.3", "libfluidsynth.so"};

FluidSynthLibrary gLibrary;

bool Load() {
  void* handle = nullptr;
  for (const char* name : kLibraries) {
    if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
  }
  if (handle == nullptr) return false;
  bool complete = true;
#define VARN_FLUIDSYNTH_FIND(name)                                                 \
  gLibrary.name = reinterpret_cast<decltype(gLibrary.name)>(dlsym(handle, #name)); \
  complete = complete && gLibrary.name != nullptr;
  VARN_FLUIDSYNTH_FUNCTIONS(VARN_FLUIDSYNTH_FIND)
#undef VARN_FLUIDSYNTH_FIND
  // The library's handle finds its dependencies' functions too.
  gLibrary.omp_set_num_threads =
      reinterpret_cast<decltype(gLibrary.omp_set_num_threads)>(dlsym(handle, "omp_set_num_threads"));
  return complete;
}

}  // namespace

const FluidSynthLibrary* LoadFluidSynth() {
  static const bool loaded = Load();
  return loaded ? &gLibrary : nullptr;
}

const FluidSynthLibrary& FluidSynth() { return gLibrary; }
