#include "platform/sound/sndfile_library.h"

const char* const kSndfileLibraryName = "libsndfile.so.1";

namespace {

SndfileLibrary gLibrary;

bool Load(SndfileLibrary& table) {
  SharedLibraries libraries;
  // The library by the name of the ABI it was built against.
  if (!libraries.OpenFirstOf({kSndfileLibraryName, "libsndfile.so"})) return false;
  bool complete = true;
  VARN_SNDFILE_FUNCTIONS(VARN_LIBRARY_FIND)
  return complete;
}

}  // namespace

const SndfileLibrary* LoadSndfile() {
  static const bool loaded = Load(gLibrary);
  return loaded ? &gLibrary : nullptr;
}
