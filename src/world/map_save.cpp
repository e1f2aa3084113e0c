// The map's section of a save file: the view, the tiles, the image names,
// the chip flags, every map event's character record and the zoom.
#include <algorithm>
#include <array>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/save_buffer.h"
#include "state/run_state.h"
#include "state/save_section_reader.h"
#include "world/game_map.h"

namespace {

constexpr int32_t kZoomValueCount = 11;
constexpr int32_t kChipFlagsGap = 16;  // chips inserted before the base tiles by version 138

constexpr const char* kFewerEventsWarning[3] = {
    "【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少なくなっています！",
    "安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。",
    "このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります",
};

// WriteSave and ReadSave both walk this list, so its order is the order of the zoom values in the
// file.
std::array<int32_t*, kZoomValueCount> ZoomFields(Game_Map& m) {
  return {&m.zoomTargetX, &m.zoomStartX,    &m.zoomTargetY,  &m.zoomStartY,   &m.zoomTarget, &m.zoomStart,
          &m.zoomFrames,  &m.zoomRemaining, &m.zoomCurrentX, &m.zoomCurrentY, &m.zoomCurrent};
}

// Any cell outside the layers writes as 0, so the section always holds width * height values per
// layer.
int32_t TileAt(const Game_Map& map, size_t layer, size_t x, size_t y) {
  const auto& layers = map.mapData.tileLayers;
  if (layer >= layers.size() || x >= layers[layer].size() || y >= layers[layer][x].size()) return 0;
  return layers[layer][x][y];
}

bool ReadTiles(SaveSectionReader& r, Game_Map& map) {
  int32_t width = 0;
  int32_t height = 0;
  r.Int32(width).Int32(height);
  if (!r.ok()) return false;
  int64_t cells = int64_t{width} * height;
  if (width < 0 || height < 0 || width > MapData::kMaxSide || height > MapData::kMaxSide ||
      cells > MapData::kMaxCells) {
    // An out-of-range size flags the reader overflow and aborts before anything is allocated.
    gSaveReadOverflow = 1;
    return false;
  }
  map.mapData.header.width = width;
  map.mapData.header.height = height;
  int32_t first = 0;
  r.Int32(first);
  if (!r.ok()) return false;
  std::vector<TileLayer> layers(Game_Map::kLayerCount,
                                TileLayer(static_cast<size_t>(width), static_cast<size_t>(height), 0));
  // -1 marks a save without tiles: the layers stay zero-filled and reloadTilesAfterLoad is set.
  if (first == -1) {
    map.mapData.tileLayers = std::move(layers);
    gGameRunState.reloadTilesAfterLoad = 1;
    return true;
  }
  int64_t total = cells * Game_Map::kLayerCount;
  // Each cell after the first takes 4 bytes. Example: 900 cells need 899 * 4 bytes still left.
  if (total == 0 || (total - 1) > SaveBytesLeft() / 4) {
    gSaveReadOverflow = 1;
    return false;
  }
  bool firstTaken = false;
  for (auto& layer : layers) {
    for (size_t i = 0; i < layer.CellCount(); ++i) {
      int32_t cell = 0;
      if (firstTaken) {
        r.Int32(cell);
      } else {
        cell = first;
        firstTaken = true;
      }
      layer.SetAt(i, cell);
    }
  }
  if (!r.ok()) return false;
  map.mapData.tileLayers = std::move(layers);
  gGameRunState.reloadTilesAfterLoad = 0;
  return true;
}

void ReadChipFlags(SaveSectionReader& r, Game_Map& map) {
  int32_t count = 0;
  // Before version 100, each flag is one byte that replaces only the low 8 bits of the current
  // flag.
  bool wide = gSaveVersion >= 100;
  r.Count(count, INT32_MAX, wide ? 4 : 1);
  if (!r.ok()) return;
  std::vector<int32_t> chipFlags = map.ChipFlags();
  chipFlags.resize(static_cast<size_t>(count), 0);
  for (int32_t& flags : chipFlags) {
    if (wide) {
      r.Int32(flags);
    } else {
      uint8_t low = 0;
      r.Byte(low);
      flags = (flags & ~0xFF) | low;
    }
  }
  if (r.ok() && gSaveVersion < 138 && count > kChipFlagsGap) {
    // Old saves lack 16 chips: zeros go in at index 16. Example: 40 flags become 56, with old flag
    // 16 now at 32.
    chipFlags.insert(chipFlags.begin() + kChipFlagsGap, kChipFlagsGap, 0);
  }
  map.SetChipFlags(std::move(chipFlags));
}

// Files before this version saved chip flags that the tileset's own replace.
constexpr int16_t kTileSetInSaveVersion = 115;

// The map's tileset is the one its header names (an unknown number gives the
// default tileset, as a map load does) and its chip flags are that tileset's.
void TakeChipFlagsFromTileSet(Game_Map& map) {
  const int32_t number = map.mapData.header.tileSet;
  if (number >= 0 && static_cast<size_t>(number) < map.tileSets.size()) {
    map.tileSet = map.tileSets[static_cast<size_t>(number)];
  } else {
    map.tileSet = TileSet();
  }
  map.SetChipFlags(map.tileSet.chipFlags);
}

}  // namespace

// Write order must match ReadSave: the tiles are layer by layer, then column by column, with -1
// standing in for them when skipped or empty. All 31 autotile names are written.
bool Game_Map::WriteSave(int32_t doNotSaveTiles) const {
  const Game_Map& map = *this;
  SaveWriteInt32(map.mapId);
  SaveWriteInt32(map.scrollX);
  SaveWriteInt32(map.scrollY);
  int32_t width = std::max(map.Width(), 0);
  int32_t height = std::max(map.Height(), 0);
  SaveWriteInt32(width);
  SaveWriteInt32(height);
  if (doNotSaveTiles != 0 || int64_t{width} * height == 0) {
    SaveWriteInt32(-1);
  } else {
    for (size_t layer = 0; layer < static_cast<size_t>(Game_Map::kLayerCount); ++layer) {
      for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
        for (size_t y = 0; y < static_cast<size_t>(height); ++y) SaveWriteInt32(TileAt(map, layer, x, y));
      }
    }
  }
  SaveWriteString32(map.baseTileImage);
  for (const std::string& name : map.autotileImages) SaveWriteString32(name);
  SaveWriteInt32(static_cast<int32_t>(map.ChipFlags().size()));
  for (int32_t flags : map.ChipFlags()) SaveWriteInt32(flags);
  SaveWriteInt32(static_cast<int32_t>(map.events.size()));
  for (const Game_Event& event : map.events) event.WriteSave();
  for (int32_t* value : ZoomFields(const_cast<Game_Map&>(map))) SaveWriteInt32(*value);
  SaveWriteInt32(static_cast<int32_t>(map.reservedValues.size()));
  for (int32_t value : map.reservedValues) SaveWriteInt32(value);
  return true;
}

bool Game_Map::ReadSave(bool loadMap) {
  Game_Map& map = *this;
  SaveSectionReader r;
  int32_t mapId = 0;
  r.Int32(mapId);
  if (!r.ok()) return false;
  map.mapId = mapId;
  // The map loads before the saved values are read, so those values overwrite the freshly loaded
  // state.
  if (loadMap && mapId >= 0) map.LoadMap(mapId);
  r.Int32(map.scrollX).Int32(map.scrollY);
  if (!r.ok()) return false;
  if (gSaveVersion >= 105 && !ReadTiles(r, map)) return false;
  r.String32(map.baseTileImage);
  // Saves hold 7, 15 or 31 autotile names, depending on the version.
  size_t autotiles = gSaveVersion < 115 ? 7 : gSaveVersion < 138 ? 15 : 31;
  for (size_t k = 0; k < autotiles; ++k) r.String32(map.autotileImages[k]);
  ReadChipFlags(r, map);
  int32_t eventCount = 0;
  r.Count(eventCount, INT32_MAX, 1);
  if (!r.ok()) return false;
  // A map with fewer events than the save is padded with blank events. One with more keeps its
  // extra events as loaded.
  if (map.events.size() < static_cast<size_t>(eventCount)) {
    while (map.events.size() < static_cast<size_t>(eventCount)) map.events.emplace_back(map.mapId, MapEvent{});
    if (loadMap) {
      ReportError(1, GetMessageText(kFewerEventsWarning[0]), GetMessageText(kFewerEventsWarning[1]),
                  GetMessageText(kFewerEventsWarning[2]));
    }
  }
  // The occupancy index is dropped before the event reads change positions.
  map.InvalidateOccupancy();
  for (int32_t k = 0; k < eventCount; ++k) {
    if (!map.events[static_cast<size_t>(k)].ReadSave()) return false;
  }
  if (gSaveVersion >= 114) {
    for (int32_t* value : ZoomFields(map)) r.Int32(*value);
  }
  int32_t reserved = 0;
  r.Count(reserved, INT32_MAX, 4);
  if (!r.ok()) return false;
  map.reservedValues.assign(static_cast<size_t>(reserved), 0);
  for (int32_t& value : map.reservedValues) r.Int32(value);
  if (!r.ok()) return false;
  // For saves older than 115, the tileset named in the header replaces the chip flags read above.
  if (gSaveVersion < kTileSetInSaveVersion) TakeChipFlagsFromTileSet(map);
  return true;
}
