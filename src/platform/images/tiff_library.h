// libtiff, loaded when the first TIFF image is decoded rather than at
// start-up: it and the compression libraries it brings are a fifth of what a
// headless run loads, and few games ship a TIFF image. The calls go through
// this table.
#pragma once

#include <tiffio.h>

#include "platform/shared_library.h"

// clang-format off
#define VARN_TIFF_FUNCTIONS(X) \
  X(TIFFSetErrorHandler)       \
  X(TIFFSetWarningHandler)     \
  X(TIFFClientOpen)            \
  X(TIFFGetField)              \
  X(TIFFClose)                 \
  X(TIFFRGBAImageOK)           \
  X(TIFFReadRGBAImageOriented)
// clang-format on

struct TiffLibrary {
  VARN_TIFF_FUNCTIONS(VARN_LIBRARY_MEMBER)
};

// Loads the library on the first call, from any thread (later calls give the
// same answer), with its error and warning printing switched off; null when
// it or one of the functions cannot be loaded.
const TiffLibrary* LoadTiff();
// The library's file name, for the message when it cannot be loaded.
extern const char* const kTiffLibraryName;
