// How the tests store a game data file: texts in UTF-8 or code page 932,
// plain or scrambled, and the header each file kind carries.
#pragma once

#include <cstdint>
#include <vector>

#include "support/writers/data_file_writer.h"

struct DataFileForm {
  bool utf8 = true;
  bool scrambled = false;
  uint8_t seeds[3] = {0x3A, 0x5C, 0x11};
};

// The forms every loader is tested with.
const std::vector<DataFileForm>& AllDataFileForms();

// The header forms of the game data files.
enum class DataFileKind {
  GameDat,       // 10 bytes, Game.dat's seed and UTF-8 positions
  Standard,      // 10 bytes, kind letter "M"
  CommonEvents,  // 10 bytes, kind letter "C"
  Map,           // 20 bytes
};

// A writer for the body of a file in that form.
inline DataFileWriter MakeBodyWriter(const DataFileForm& form) { return DataFileWriter(form.utf8, 1); }

// The whole file: the header of `kind` and the body, scrambled when the form
// asks for it (a plain file is written without seeds, so it is not checked).
std::vector<uint8_t> WrapDataFile(DataFileKind kind, const DataFileWriter& body, const DataFileForm& form);
