#include "platform/images/tiff_library.h"

const char* const kTiffLibraryName = "libtiff.so.6";

namespace {

TiffLibrary gLibrary;

bool Load(TiffLibrary& table) {
  SharedLibraries libraries;
  // The library by the name of the ABI it was built against.
  if (!libraries.OpenFirstOf({kTiffLibraryName, "libtiff.so"})) return false;
  bool complete = true;
  VARN_TIFF_FUNCTIONS(VARN_LIBRARY_FIND)
  if (!complete) return false;
  // Decoding failures come back as results; the library would print them.
  table.TIFFSetErrorHandler(nullptr);
  table.TIFFSetWarningHandler(nullptr);
  return true;
}

}  // namespace

const TiffLibrary* LoadTiff() {
  static const bool loaded = Load(gLibrary);
  return loaded ? &gLibrary : nullptr;
}
