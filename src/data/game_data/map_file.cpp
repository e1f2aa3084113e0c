/*
 * Loads a map file from the game's data folder into a MapData, and finds its events by id.
 * LoadMapFile opens the shared read buffer, checks the data-file header and the version byte, then
 * reads the map header, the tile layers through ReadTiles and each event through ReadEvent and
 * ReadPage. All of these pull from that one buffer and report a short read through gReadOverrun.
 * Every failure after the open takes one path that releases the buffer and shows a damage message;
 * success finishes the data file and then releases the buffer.
 */
#include "data/game_data/map_file.h"

#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view kDefaultMapName = "なし";
constexpr std::string_view kNoFileNameText = "マップファイル名が設定されていないマップに移動しようとしました。";
constexpr std::string_view kMissingText = "マップファイル %s がありません";
constexpr std::string_view kReadErrorCaption = "読み込みエラー";
constexpr std::string_view kCorruptedText =
    "エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。";
constexpr std::string_view kMapMoveErrorCaption = "マップ移動エラー";

constexpr uint8_t kVersionE = 0x65;
constexpr uint8_t kVersionF = 0x66;
constexpr int32_t kLayerCount = 3;

// The least bytes a stored event takes without its pages: opening byte,
// unused int32, id, an empty name, x, y, page count, the setting-byte count
// and the closing byte.
constexpr int64_t kMinEventBytes = 30;
// The least bytes a stored page takes: every fixed field, an empty graphic
// name, a route without steps, one command and no page bytes.
constexpr int64_t kMinPageBytes = 73;

// Reads a counted run of bytes into list. The list only grows, so entries past count keep their
// earlier values. A negative count from ReadCount fails before anything is written.
bool ReadBytesInto(std::vector<uint8_t>& list) {
  const int32_t count = ReadCount(1);
  if (count < 0) return false;
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) list[i] = ReadByte();
  return !gReadOverrun;
}

// Fields are read one after another without checks, because reads past the buffer's end give 0
// rather than failing; gReadOverrun is tested before the route and again at the end.
bool ReadPage(EventPage& page) {
  ReadByte();  // opening byte
  page.graphicId = ReadInt32();
  page.graphicName = ReadString();
  page.startDirection = ReadByte();
  page.startPattern = ReadByte();
  page.opacity = ReadByte();
  page.blend = ReadByte();
  page.trigger = ReadByte();
  for (auto& f : page.conditionFlags) f = ReadByte();
  for (auto& v : page.conditionLeft) v = ReadInt32();
  for (auto& v : page.conditionRight) v = ReadInt32();
  if (gReadOverrun || !page.moveRoute.Read()) return false;
  page.commandCount = ReadInt32();
  if (!ReadEventCommands(page.commands, page.commandCount)) return false;
  if (!ReadBytesInto(page.pageBytes)) return false;
  ReadByte();  // closing byte
  return !gReadOverrun;
}

bool ReadEvent(MapEvent& event) {
  ReadByte();   // opening byte
  ReadInt32();  // not used
  event.id = ReadInt32();
  event.name = ReadString();
  event.x = ReadInt32();
  event.y = ReadInt32();
  // The count is checked against kMinPageBytes a page, so a huge stored count is refused before
  // any pages are allocated.
  event.pageCount = ReadCount(kMinPageBytes);
  if (event.pageCount < 0) return false;
  if (!ReadBytesInto(event.settingBytes)) return false;
  // A fresh event already holds one default page, so page 0 reuses it and only later pages are
  // appended. With a count of 0 the default page stays.
  for (int32_t j = 0; j < event.pageCount; ++j) {
    if (j > 0) event.pages.emplace_back();
    if (!ReadPage(event.pages[static_cast<size_t>(j)])) return false;
  }
  ReadByte();  // closing byte
  return !gReadOverrun;
}

// The sizes come from the header already read. They are checked before ResetTiles sizes the three
// layers, so a bad header never allocates. For example, 20 x 15 passes and needs 20 * 15 * 3 * 4 =
// 3600 bytes of cells.
bool ReadTiles(MapData& map) {
  const int32_t width = map.header.width;
  const int32_t height = map.header.height;
  if (width < 0 || height < 0 || width > MapData::kMaxSide || height > MapData::kMaxSide ||
      int64_t{width} * height > MapData::kMaxCells) {
    return false;
  }
  map.ResetTiles();
  // A leading -1 means the file stores no cells, and the layers stay all kEmptyTileValue.
  // Otherwise the position is rewound so that value is read again as the first cell.
  if (ReadBytesLeft() >= 4) {
    const int32_t start = gReadPos;
    if (ReadInt32() == -1) return true;
    gReadPos = start;
  }
  if (int64_t{width} * height * kLayerCount * 4 > ReadBytesLeft()) return false;
  for (auto& layer : map.tileLayers) {
    for (size_t i = 0; i < layer.CellCount(); ++i) layer.SetAt(i, ReadInt32());
  }
  return !gReadOverrun;
}

}  // namespace

MapHeader::MapHeader() : name(GetMessageText(kDefaultMapName)) {}

MapData::MapData() { ResetTiles(); }

void MapData::ResetTiles() {
  // Negative header sizes give empty layers instead of wrapping to a huge size_t.
  const size_t width = static_cast<size_t>(std::max(header.width, 0));
  const size_t height = static_cast<size_t>(std::max(header.height, 0));
  tileLayers.assign(kLayerCount, TileLayer(width, height, kEmptyTileValue));
}

bool LoadMapFile(MapData& map, const std::string& path) {
  const std::string fullPath = std::string(gDataFolder) + path;
  // Returning here leaves map untouched; the clearing below starts only once the file is in the
  // buffer.
  if (path.empty() || !LoadReadBuffer(fullPath)) {
    const std::string text =
        path.empty() ? GetMessageText(kNoFileNameText) : FormatText(GetMessageText(kMissingText), {fullPath});
    PlatformMessageBox(text, GetMessageText(kReadErrorCaption), PlatformMessageBoxButtons::OkCancel);
    return false;
  }
  // Zeroes the existing reserved bytes, then brings the list to kReservedBytes.
  std::fill(map.reserved.begin(), map.reserved.end(), 0);
  map.reserved.resize(MapData::kReservedBytes);
  map.header = MapHeader();
  map.tileLayers.clear();
  map.events.clear();

  // Every later failure releases the read buffer first; the map is left filled only as far as it
  // was read.
  auto damaged = [&path]() {
    ReleaseReadBuffer();
    PlatformMessageBox(FormatText(GetMessageText(kCorruptedText), {path}), GetMessageText(kMapMoveErrorCaption));
    return false;
  };

  DataFileHeaderInfo fileHeader;
  if (!BeginDataFile(DataFileHeaderKind::Map, 'M', fileHeader)) return damaged();
  ReadInt32();  // read and not used
  const uint8_t version = ReadByte();
  if (gReadOverrun || (version != kVersionE && version != kVersionF)) return damaged();

  map.header.name = ReadString();
  map.header.tileSet = ReadInt32();
  map.header.width = ReadInt32();
  map.header.height = ReadInt32();
  map.header.eventCount = ReadInt32();
  if (gReadOverrun || !ReadTiles(map)) return damaged();
  const int32_t eventCount = map.header.eventCount;
  // The product is taken in 64 bits because kMinEventBytes is int64, so a large count cannot
  // overflow.
  if (eventCount < 0 || eventCount * kMinEventBytes > ReadBytesLeft()) return damaged();

  map.events.reserve(static_cast<size_t>(eventCount));
  for (int32_t i = 0; i < eventCount; ++i) {
    map.events.emplace_back();
    if (!ReadEvent(map.events.back())) return damaged();
    // Insertion step: keeps the events in ascending id order, equal ids in
    // file order.
    for (size_t k = map.events.size() - 1; k > 0 && map.events[k].id < map.events[k - 1].id; --k) {
      std::swap(map.events[k], map.events[k - 1]);
    }
  }
  ReadByte();  // closing byte
  if (gReadOverrun) return damaged();
  FinishDataFile(fileHeader, fullPath);
  ReleaseReadBuffer();
  return true;
}

// Linear search. With duplicate ids it finds the first one, which after the stable insertion step
// is the earliest in file order.
int32_t FindMapEventIndex(const MapData& map, int32_t id) {
  for (size_t i = 0; i < map.events.size(); ++i) {
    if (map.events[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}
