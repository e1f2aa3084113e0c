// libsndfile, loaded when the first WAV sound is opened rather than at
// start-up: it and the codec libraries it brings are a sixth of what a
// headless run loads. The calls go through this table.
#pragma once

#include <sndfile.h>

#include "platform/shared_library.h"

#define VARN_SNDFILE_FUNCTIONS(X) X(sf_open_virtual) X(sf_readf_float) X(sf_seek) X(sf_close)

struct SndfileLibrary {
  VARN_SNDFILE_FUNCTIONS(VARN_LIBRARY_MEMBER)
};

// Loads the library on the first call, from any thread (later calls give the
// same answer); null when it or one of the functions cannot be loaded.
const SndfileLibrary* LoadSndfile();
// The library's file name, for the message when it cannot be loaded.
extern const char* const kSndfileLibraryName;
