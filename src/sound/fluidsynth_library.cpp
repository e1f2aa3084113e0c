#include "sound/fluidsynth_library.h"

namespace {

FluidSynthLibrary gLibrary;

bool Load(FluidSynthLibrary& table) {
  SharedLibraries libraries;
  // The library by the name of the ABI the headers describe, else by the
  // development name that the headers' package installs beside them.
  if (!libraries.OpenFirstOf({"libfluidsynth.so.3", "libfluidsynth.so"})) return false;
  bool complete = true;
  VARN_FLUIDSYNTH_FUNCTIONS(VARN_LIBRARY_FIND)
  // Optional: the library brings the OpenMP runtime only in some builds.
  libraries.Find("omp_set_num_threads", table.omp_set_num_threads);
  return complete;
}

}  // namespace

const FluidSynthLibrary* LoadFluidSynth() {
  static const bool loaded = Load(gLibrary);
  return loaded ? &gLibrary : nullptr;
}

const FluidSynthLibrary& FluidSynth() { return gLibrary; }
