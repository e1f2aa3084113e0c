// Writes BasicData/Game.dat files for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/game_data_form.h"

struct GameDatContent {
  std::vector<uint8_t> settings;
  std::vector<std::string> strings;
  std::vector<int16_t> values;
  int32_t tableLength = 2;  // entries of the two tables the player skips
  uint8_t endByte = 0xC2;

  // The program's own defaults (35 settings, 13 texts, 22 values), with the
  // title "Test Game", data version 10000 and an edit stamp of 13000.
  static GameDatContent Typical();
};

// The file; `endOffset` (when not null) receives the offset of the end byte.
std::vector<uint8_t> BuildGameDat(const GameDatContent& content, const DataFileForm& form = {},
                                  int32_t* endOffset = nullptr);
