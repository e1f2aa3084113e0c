// Tilesets: the images a map is drawn with and every chip's tag and flags,
// from BasicData/TileSetData.dat, widened to one chip numbering: 32
// autotile entries first, then the ordinary tiles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TileSet {
  std::string name;
  // 0 the base tile image, 1..31 the autotile images.
  std::array<std::string, 32> imageNames;
  std::u16string wideName;
  std::array<std::u16string, 32> wideImageNames;
  std::vector<uint8_t> chipTags = DefaultChipTags();
  std::vector<int32_t> chipFlags = std::vector<int32_t>(32);

  // Reads one record at gReadPos of the data read buffer under
  // gTileSetFormatLevel and widens an older level. False when it is damaged.
  bool Read();

  static std::vector<uint8_t> DefaultChipTags();
};

// The format level (1..4) of the last TileSetData.dat read.
extern int32_t gTileSetFormatLevel;

// A list holding one default tileset.
std::vector<TileSet> InitTileSetList();

// Reads gDataFolder + "BasicData/TileSetData.dat" into `list` (resized to
// the file's count). False when the file is missing or its version is
// unknown (silently) or it is damaged (with a message box).
bool LoadTileSets(std::vector<TileSet>& list);

// The chip index for a chip number of an event command; 0 after a report
// for a number that names no chip.
int32_t ConvertChipNumber(int32_t n);
