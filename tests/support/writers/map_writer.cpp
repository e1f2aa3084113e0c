/*
 * Serializes a MapData into a map data file. BuildMapFile writes the header, the tiles and then
 * each event. WriteEvent and WritePage nest every event's pages between matching opening and
 * closing bytes. The finished body is wrapped by WrapDataFile with the same form that made the
 * body writer.
 */
#include "support/writers/map_writer.h"

#include "support/command_builder.h"

namespace {

// A 32-bit count comes first, then one byte per element; an empty list writes just the count 0.
void WriteBytes(DataFileWriter& body, const std::vector<uint8_t>& list) {
  body.Int32(static_cast<int32_t>(list.size()));
  for (uint8_t b : list) body.Byte(b);
}

void WritePage(DataFileWriter& body, const EventPage& page) {
  body.Byte(0x79).Int32(page.graphicId).String(page.graphicName);
  body.Byte(page.startDirection).Byte(page.startPattern).Byte(page.opacity).Byte(page.blend);
  body.Byte(page.trigger);
  for (uint8_t f : page.conditionFlags) body.Byte(f);
  for (int32_t v : page.conditionLeft) body.Int32(v);
  for (int32_t v : page.conditionRight) body.Int32(v);
  WriteMoveRoute(body, page.moveRoute);
  WriteEventCommands(body, page.commands);
  WriteBytes(body, page.pageBytes);
  body.Byte(0x7A);
}

void WriteEvent(DataFileWriter& body, const MapEvent& event) {
  body.Byte(0x6F).Int32(0).Int32(event.id).String(event.name);
  // The page count is written ahead of the setting bytes and pages that it counts.
  body.Int32(event.x).Int32(event.y).Int32(static_cast<int32_t>(event.pages.size()));
  WriteBytes(body, event.settingBytes);
  for (const auto& page : event.pages) WritePage(body, page);
  body.Byte(0x70);
}

}  // namespace

std::vector<uint8_t> BuildMapFile(const MapData& map, const DataFileForm& form, const MapFileOptions& options) {
  DataFileWriter body = MakeBodyWriter(form);
  // The header opens with a 32-bit zero, then the version byte from the options ('f' by default).
  body.Int32(0).Byte(options.version);
  const MapHeader& h = map.header;
  body.String(h.name).Int32(h.tileSet).Int32(h.width).Int32(h.height).Int32(static_cast<int32_t>(map.events.size()));
  // With tilesAsEmpty, the three layers are replaced by the single value -1.
  if (options.tilesAsEmpty) {
    body.Int32(-1);
  } else {
    // Tiles are written layer by layer and column-major (x outer, y inner). A layer, column or
    // cell absent from tileLayers is written as kEmptyTileValue, so exactly 3 * width * height
    // values are written.
    for (size_t layer = 0; layer < 3; ++layer) {
      for (int32_t x = 0; x < h.width; ++x) {
        for (int32_t y = 0; y < h.height; ++y) {
          const bool stored = layer < map.tileLayers.size() && static_cast<size_t>(x) < map.tileLayers[layer].size() &&
                              static_cast<size_t>(y) < map.tileLayers[layer][x].size();
          body.Int32(stored ? map.tileLayers[layer][x][y] : kEmptyTileValue);
        }
      }
    }
  }
  for (const auto& event : map.events) WriteEvent(body, event);
  // A closing 0x66 byte follows the last event.
  body.Byte(0x66);
  return WrapDataFile(DataFileKind::Map, body, form);
}

MapData MakePatternMap(int32_t width, int32_t height) {
  MapData map;
  map.header.name = "Pattern";
  map.header.width = width;
  map.header.height = height;
  map.ResetTiles();
  for (int32_t layer = 0; layer < 3; ++layer) {
    for (int32_t x = 0; x < width; ++x) {
      // Each value encodes its position: layer 2, x 5, y 7 gives 2005007.
      for (int32_t y = 0; y < height; ++y) map.tileLayers[layer].Set(x, y, layer * 1000000 + x * 1000 + y);
    }
  }
  return map;
}
