// A map file (".mps") in memory: header, three tile layers and the map
// events with their pages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/game_data/event_command.h"
#include "data/game_data/move_route.h"
#include "data/game_data/tile_layer.h"

// The tile value of chip 0, the empty chip.
constexpr int32_t kEmptyTileValue = 100000;

struct MapHeader {
  std::string name;  // default: the catalogue's text for "なし"
  std::u16string wideName;
  int32_t tileSet = 0;
  int32_t width = 20;   // cells
  int32_t height = 15;  // cells
  int32_t eventCount = 0;

  MapHeader();
};

struct EventPage {
  int32_t graphicId = -1;  // tile graphic number; -1 = use graphicName
  std::string graphicName;
  std::u16string wideGraphicName;
  uint8_t startDirection = 2;
  uint8_t startPattern = 1;
  uint8_t opacity = 255;
  uint8_t blend = 0;
  uint8_t trigger = 0;
  // Per condition: bit 0 in use; high nibble the comparison.
  std::array<uint8_t, 4> conditionFlags = {0x20, 0x20, 0x20, 0x20};
  std::array<int32_t, 4> conditionLeft = {0, 0, 0, 0};
  std::array<int32_t, 4> conditionRight = {0, 0, 0, 0};
  MoveRoute moveRoute;
  int32_t commandCount = 0;
  std::vector<EventCommand> commands = MakeEndOfEventList();
  std::vector<uint8_t> pageBytes = std::vector<uint8_t>(3);
};

struct MapEvent {
  int32_t id = -1;
  std::string name;
  std::u16string wideName;
  int32_t x = 0;
  int32_t y = 0;
  int32_t pageCount = 1;
  std::vector<uint8_t> settingBytes;
  std::vector<EventPage> pages = std::vector<EventPage>(1);
};

struct MapData {
  static constexpr size_t kReservedBytes = 5120;
  // The largest map accepted: each side and the cells (width x height).
  static constexpr int32_t kMaxSide = 65535;
  static constexpr int64_t kMaxCells = int64_t{1} << 22;

  std::vector<uint8_t> reserved = std::vector<uint8_t>(kReservedBytes);
  MapHeader header;
  std::vector<TileLayer> tileLayers;  // layer (3), each width x height
  std::vector<MapEvent> events;       // ascending id

  MapData();

  // Three layers of width x height values, every one kEmptyTileValue.
  void ResetTiles();
};

// Reads gDataFolder + path into `map`. False after a message box when the
// file is missing, not a map file or damaged; after a failed open the map
// is unchanged.
bool LoadMapFile(MapData& map, const std::string& path);

// The index in map.events of the event with that id; -1 when there is none.
int32_t FindMapEventIndex(const MapData& map, int32_t id);
