// Builds the pieces of a game that the map model reads: map-settings rows of
// the System Database, maps with events and pages, and a game folder that
// holds them as files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_data/map_file.h"
#include "data/game_data/tileset.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"
#include "support/writers/test_game_writer.h"

// One row of System Database type 0 (one per map number).
struct MapSettingsRow {
  std::string file;  // relative to the data folder
  int32_t bgm = -1;
  int32_t bgs = -1;
  int32_t loop = 0;
  int32_t panorama = -1;
  std::string bgmText;
  std::string bgsText;
  std::string panoramaText;
};

// Type 0 with the rows, as a Database type; `items` cuts the item list
// (8 = every item, 5 = no texts).
DbTestType MakeMapSettingsType(const std::vector<MapSettingsRow>& rows, int32_t items = 8);
// The start map of `game` (MakeTestGame's) plays BGM 0, whose row names
// `file` (inside the data folder) with the volume and tempo left 0, as
// recorded; `bytes` are the file's.
void PlayBgmOnTheStartMap(TestGame& game, const std::string& file, std::vector<uint8_t> bytes);
// Makes gSystemDatabase hold only that type 0.
void InstallMapSettings(const std::vector<MapSettingsRow>& rows, int32_t items = 8);

// A page with the given trigger, option byte 4 and commands (the end of
// the event alone when none are given).
EventPage MakeTestPage(uint8_t trigger, uint8_t options = 0, std::vector<EventCommand> commands = {});
MapEvent MakeTestEvent(int32_t id, const std::string& name, int32_t x, int32_t y, std::vector<EventPage> pages);
// A map of empty cells (every layer 100000) with the events.
MapData MakeTestMap(int32_t width, int32_t height, std::vector<MapEvent> events, int32_t tileSet = 0);
// A tileset whose chip tables hold `chips` entries, flags and tags 0.
TileSet MakeTestTileSet(size_t chips, const std::string& baseImage = "MapChip/base.png");

// Writes the map as Data/<file> of the folder.
void WriteTestMap(const TempFolder& folder, const std::string& file, const MapData& map);
