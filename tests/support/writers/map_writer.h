// Writes ".mps" map files for tests from a MapData: the header, the tiles
// (or the lone -1 of a map without tiles) and the events in list order.
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_data/map_file.h"
#include "support/game_data_form.h"

struct MapFileOptions {
  bool tilesAsEmpty = false;  // write the lone -1 in place of the tiles
  uint8_t version = 'f';
};

std::vector<uint8_t> BuildMapFile(const MapData& map, const DataFileForm& form = {},
                                  const MapFileOptions& options = {});

// A map of `width` x `height` cells whose tile value at (layer, x, y) is
// layer * 1,000,000 + x * 1,000 + y, without events.
MapData MakePatternMap(int32_t width, int32_t height);
