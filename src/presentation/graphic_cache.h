// The graphic cache: every image of the map, the tilesets, the characters,
// the panorama, the fog and the inline images of text is loaded once by file
// name and kept, the whole image first and then one derived image per cell of
// a regular grid. Names are paths relative to the data folder, compared byte
// by byte. Entries are only appended; ReleaseGraphicCache empties all four
// lists together, so an index handed out stays valid until then. The cache
// owns every handle in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/owned_handle.h"

extern std::map<std::string, int32_t> gGraphicIndex;  // name -> entry
extern std::vector<OwnedHandleList> gGraphicHandles;  // [whole, cells row by row]
extern std::vector<int32_t> gGraphicDivX;             // columns of each entry
extern std::vector<int32_t> gGraphicDivY;             // rows of each entry

// Makes sure `name` is in the cache. cellSizeGiven = 1: a and b are the
// width and height of one cell (0 counts as 1); otherwise the numbers of
// columns and rows. 1 when the name is cached afterwards, 0 for an empty name
// or a file that could not be loaded (reported; nothing is cached).
uint8_t LoadGraphic(int32_t a, int32_t b, uint8_t cellSizeGiven, const std::string& name);
// Reloads every cached file in name order: mode 0 renews the pixels in place
// (handles unchanged), mode 1 makes every handle anew with the stored grid.
// 0 when it stopped at a missing file.
uint8_t ReLoadGraphic(int32_t mode);
// Deletes every cached handle and empties the cache; returns 1.
uint8_t ReleaseGraphicCache();
// Loads one file without caching it; the whole image handle or -1. With a
// cell list and a grid larger than 1 x 1, the list becomes [whole, cells row
// by row]. quiet = 1 suppresses the report of a missing file.
int32_t LoadDividedGraphic(int32_t divX, int32_t divY, std::vector<int32_t>* cells, uint8_t quiet,
                           const std::string& name);

// The cache entry of a name, -1 when it is not cached.
int32_t GraphicEntryOf(const std::string& name);
