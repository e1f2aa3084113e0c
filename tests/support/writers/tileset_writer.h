// Writes BasicData/TileSetData.dat files for tests, at format level 1 to 4.
// The chip tables are written as they stand (not widened).
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_data/tileset.h"
#include "support/game_data_form.h"

struct TileSetFileOptions {
  int32_t level = 4;
  uint8_t endByte = 0xCF;
  uint8_t separator = 0xFF;  // the byte after the image names
};

std::vector<uint8_t> BuildTileSetData(const std::vector<TileSet>& sets, const DataFileForm& form = {},
                                      const TileSetFileOptions& options = {});
