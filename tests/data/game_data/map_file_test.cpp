/*
 * Checks LoadMapFile, which reads a .mps file, given relative to gDataFolder, into MapData. It
 * fills the header, three tile layers indexed layer, x, y, and the events, sorted by id, with
 * their pages, routes and commands. Files come from BuildMapFile in every data file form, from a
 * hand-written byte vector, or from damaged copies of a good file. A failure returns false and
 * shows one message box, except a changed scrambled file, which shows its box and then throws
 * ProgramEnd. RichPage and Event fill every field with values tied to the event id, so a field
 * read from the wrong place shows up.
 */
#include "data/game_data/map_file.h"

#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "support/command_builder.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/map_writer.h"

namespace {

// Every field differs from the defaults that MapDefaults checks. n goes into graphicId,
// conditionRight and the command text, which ties each page to its event.
EventPage RichPage(int32_t n) {
  EventPage page;
  page.graphicId = n;
  page.graphicName = "CharaChip/主人公.png";
  page.startDirection = 8;
  page.startPattern = 2;
  page.opacity = 128;
  page.blend = 1;
  page.trigger = 2;
  page.conditionFlags = {0x21, 0x01, 0x20, 0x20};
  page.conditionLeft = {2000000, 1100001, 0, 0};
  page.conditionRight = {n, 5, 0, 0};
  page.moveRoute = RouteBuilder().Options({1, 2, 3, 4, 5, 6}).Step(1).Step(44, {3, 4}, "x").Build();
  page.commands = CommandBuilder().Add(101, {}, {"ページ" + std::to_string(n)}).Add(0).Commands();
  page.pageBytes = {1, 2, 3, 4};
  return page;
}

// x is id and y is id + 1, and page i is RichPage(id × 10 + i), so event 5's second page is
// RichPage(51).
MapEvent Event(int32_t id, const std::string& name, int pages = 1) {
  MapEvent e;
  e.id = id;
  e.name = name;
  e.x = id;
  e.y = id + 1;
  e.settingBytes = {9, 8};
  // Clears the default page so that pages == 0 gives an event with no pages.
  e.pages.clear();
  for (int i = 0; i < pages; ++i) e.pages.push_back(RichPage(id * 10 + i));
  return e;
}

class MapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gTextEncoding = 1;
    gMessageLanguage = 0;
  }

  bool LoadBytes(const std::vector<uint8_t>& bytes, MapData& map) {
    folder_.Write("Data/MapData/Map001.mps", bytes);
    return LoadMapFile(map, "MapData/Map001.mps");
  }

  TempFolder folder_;
  MessageBoxCatcher boxes_;
};

TEST_F(MapFileTest, LoadsEveryForm) {
  MapData source = MakePatternMap(4, 3);
  source.header.name = "始まりの村";
  source.header.tileSet = 2;
  // Written in id order 5, 2, 9; the load must sort them to 2, 5, 9.
  source.events = {Event(5, "five", 2), Event(2, "two"), Event(9, "nine")};
  for (const DataFileForm& form : AllDataFileForms()) {
    SCOPED_TRACE(testing::Message() << "utf8 " << form.utf8 << " scrambled " << form.scrambled);
    MapData map;
    ASSERT_TRUE(LoadBytes(BuildMapFile(source, form), map));
    EXPECT_EQ(map.header.name, "始まりの村");
    EXPECT_EQ(map.header.tileSet, 2);
    EXPECT_EQ(map.header.eventCount, 3);
    EXPECT_EQ(map.tileLayers, source.tileLayers);
    ASSERT_EQ(map.events.size(), 3u);
    EXPECT_EQ(map.events[0].id, 2);
    EXPECT_EQ(map.events[1].id, 5);
    EXPECT_EQ(map.events[2].id, 9);
    const MapEvent& five = map.events[1];
    EXPECT_EQ(five.name, "five");
    EXPECT_EQ(five.x, 5);
    EXPECT_EQ(five.y, 6);
    EXPECT_EQ(five.pageCount, 2);
    EXPECT_EQ(five.settingBytes, (std::vector<uint8_t>{9, 8}));
    ASSERT_EQ(five.pages.size(), 2u);
    const EventPage& page = five.pages[1];
    const EventPage expected = RichPage(51);
    EXPECT_EQ(page.graphicId, 51);
    EXPECT_EQ(page.graphicName, expected.graphicName);
    EXPECT_EQ(page.startDirection, 8);
    EXPECT_EQ(page.startPattern, 2);
    EXPECT_EQ(page.opacity, 128);
    EXPECT_EQ(page.blend, 1);
    EXPECT_EQ(page.trigger, 2);
    EXPECT_EQ(page.conditionFlags, expected.conditionFlags);
    EXPECT_EQ(page.conditionLeft, expected.conditionLeft);
    EXPECT_EQ(page.conditionRight, expected.conditionRight);
    EXPECT_EQ(page.moveRoute, expected.moveRoute);
    EXPECT_EQ(page.commandCount, 2);
    ASSERT_EQ(page.commands.size(), 2u);
    EXPECT_EQ(page.commands[0].strings[0], "ページ51");
    EXPECT_EQ(page.commands[1].Code(), CmdEndOfEvent);
    EXPECT_EQ(page.pageBytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  }
  EXPECT_TRUE(boxes_.Take().empty());
}

// A plain map written out byte by byte: 1 x 1 cells, tiles 7, 8, 9, no
// events, version "e".
const std::vector<uint8_t> kHandWrittenMap = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    'V',  'A',  'R', 'N', 'M', 0, 'U', 0, 0, 0,  // header
    0x00, 0x00, 0x00, 0x00, 'e',                                             // unused, version
    0x02, 0x00, 0x00, 0x00, 'M',  0x00,                                      // name
    0x03, 0x00, 0x00, 0x00,                                                  // tileset
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                          // 1 x 1
    0x00, 0x00, 0x00, 0x00,                                                  // no events
    0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,  // layers 0..2
    0x00,                                                                    // closing byte
};

// The hand-written bytes fix the layout: 20 header bytes, 4 unused bytes and a one-byte version at
// offset 24. Next comes the name, as a 4-byte length that counts its closing 0. Tileset, width,
// height and event count follow as 4-byte little-endian values, then one 4-byte tile per cell for
// each of the three layers.
TEST_F(MapFileTest, ReadsAHandWrittenMap) {
  MapData map;
  ASSERT_TRUE(LoadBytes(kHandWrittenMap, map));
  EXPECT_EQ(map.header.name, "M");
  EXPECT_EQ(map.header.tileSet, 3);
  ASSERT_EQ(map.tileLayers.size(), 3u);
  EXPECT_EQ(map.tileLayers[0][0][0], 7);
  EXPECT_EQ(map.tileLayers[1][0][0], 8);
  EXPECT_EQ(map.tileLayers[2][0][0], 9);
  EXPECT_TRUE(map.events.empty());
}

// With tilesAsEmpty, every cell of all three 5 x 4 layers loads as kEmptyTileValue.
TEST_F(MapFileTest, TheLoneMinusOneLeavesEveryTileEmpty) {
  MapData source = MakePatternMap(5, 4);
  MapFileOptions options;
  options.tilesAsEmpty = true;
  MapData map;
  ASSERT_TRUE(LoadBytes(BuildMapFile(source, {}, options), map));
  ASSERT_EQ(map.tileLayers.size(), 3u);
  for (const auto& layer : map.tileLayers) {
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_EQ(layer, TileLayer(5, 4, kEmptyTileValue));
  }
  // Any other first value is the first tile of layer 0.
  source.tileLayers[0].Set(0, 0, -2);
  ASSERT_TRUE(LoadBytes(BuildMapFile(source), map));
  EXPECT_EQ(map.tileLayers[0][0][0], -2);
  // The pattern map's value at layer 2, x 4, y 3. With 1002001 at layer 1, x 2, y 1 in the
  // full-game test, these values fit layer × 1000000 + x × 1000 + y.
  EXPECT_EQ(map.tileLayers[2][4][3], 2004003);
}

// Ids 3, 1, 3, 0 sort to d, b, a, c, because equal ids keep their file order. Finding id 3 returns
// index 2, the first of the two. Ids absent from the map, 2, -1 and 99, return -1.
TEST_F(MapFileTest, EqualIdsKeepFileOrderAndFindReturnsTheFirst) {
  MapData source = MakePatternMap(1, 1);
  source.events = {Event(3, "a"), Event(1, "b"), Event(3, "c"), Event(0, "d")};
  MapData map;
  ASSERT_TRUE(LoadBytes(BuildMapFile(source), map));
  std::vector<std::string> names;
  for (const auto& e : map.events) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"d", "b", "a", "c"}));
  const std::pair<int32_t, int32_t> lookups[] = {{0, 0}, {1, 1}, {3, 2}, {2, -1}, {-1, -1}, {99, -1}};
  for (auto [id, index] : lookups) EXPECT_EQ(FindMapEventIndex(map, id), index) << id;
}

// With zero pages in the file, pageCount reads 0. Yet pages keeps one default page, with graphic
// -1, a single end-of-event command and 3 page bytes.
TEST_F(MapFileTest, AnEventWithoutPagesKeepsItsDefaultPage) {
  MapData source = MakePatternMap(1, 1);
  source.events = {Event(1, "empty", 0)};
  MapData map;
  ASSERT_TRUE(LoadBytes(BuildMapFile(source), map));
  ASSERT_EQ(map.events[0].pages.size(), 1u);
  EXPECT_EQ(map.events[0].pageCount, 0);
  const EventPage& page = map.events[0].pages[0];
  EXPECT_EQ(page.graphicId, -1);
  ASSERT_EQ(page.commands.size(), 1u);
  EXPECT_EQ(page.commands[0].Code(), CmdEndOfEvent);
  EXPECT_EQ(page.pageBytes.size(), 3u);
}

// Neither failure touches the map. A missing file's message names its full path under gDataFolder,
// and an empty name gets a message of its own.
TEST_F(MapFileTest, MissingFilesAndNamesFailWithTheirMessage) {
  MapData map;
  map.header.name = "untouched";
  EXPECT_FALSE(LoadMapFile(map, "MapData/None.mps"));
  EXPECT_FALSE(LoadMapFile(map, ""));
  EXPECT_EQ(map.header.name, "untouched");
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "マップファイル " + gDataFolder + "MapData/None.mps がありません");
  EXPECT_EQ(boxes[1].text, "マップファイル名が設定されていないマップに移動しようとしました。");
  EXPECT_EQ(boxes[0].caption, "読み込みエラー");
}

TEST_F(MapFileTest, DamagedFilesFailWithTheirMessage) {
  MapData source = MakePatternMap(3, 2);
  source.events = {Event(1, "one", 2), Event(2, "two")};
  // Two events, one of them with two pages, so the cuts below fall in headers, layers and event
  // records.
  const std::vector<uint8_t> good = BuildMapFile(source);
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t cut : {size_t{10}, size_t{24}, size_t{30}, size_t{60}, size_t{120}, good.size() / 2, good.size() - 1}) {
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  std::vector<uint8_t> wrongVersion = good;
  // Offset 24 holds the version byte, as in the hand-written map; 'g' is not accepted.
  wrongVersion[24] = 'g';
  damaged.push_back(wrongVersion);
  // Header fields after the name "Pattern" (4 + 8 bytes from offset 25).
  const size_t widthAt = 25 + 12 + 4;
  for (std::pair<size_t, uint8_t> patch : {std::pair<size_t, uint8_t>{widthAt + 3, 0x7F},  // huge width
                                           {widthAt + 3, 0x80},                            // negative width
                                           {widthAt + 7, 0x10},                            // width x height too large
                                           {widthAt + 11, 0x7F}}) {                        // huge event count
    std::vector<uint8_t> bytes = good;
    bytes[patch.first] = patch.second;
    damaged.push_back(bytes);
  }
  MapData noCommands = MakePatternMap(1, 1);
  noCommands.events = {Event(1, "one")};
  // A page with no commands at all, not even the end-of-event, counts as damage.
  noCommands.events[0].pages[0].commands.clear();
  damaged.push_back(BuildMapFile(noCommands));

  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    MapData map;
    // Each damaged file fails with one box that carries the map-move caption and names the file.
    EXPECT_FALSE(LoadBytes(damaged[i], map));
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "マップ移動エラー");
    EXPECT_NE(boxes[0].text.find("MapData/Map001.mps"), std::string::npos);
  }
}

// Bit 0 of byte 30, inside the name, is flipped after scrambling. The bytes still parse, yet the
// load shows one box naming the file and throws ProgramEnd instead of returning.
TEST_F(MapFileTest, AFlippedByteOfAScrambledMapEndsTheProgram) {
  MapData source = MakePatternMap(2, 2);
  DataFileForm form;
  form.scrambled = true;
  std::vector<uint8_t> bytes = BuildMapFile(source, form);
  bytes[30] ^= 0x01;  // a letter of the name: the map still parses
  MapData map;
  EXPECT_THROW(LoadBytes(bytes, map), ProgramEnd);
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("MapData/Map001.mps"), std::string::npos) << boxes[0].text;
}

// A MapData built without a file has 20 x 15 cells and three layers filled with kEmptyTileValue to
// the last cell. Its default event page has condition flags of 0x20 and full opacity, and its
// default event has id -1 and one page ending in end-of-event.
TEST(MapDefaults, RecordsStartAsTheFileFormatExpects) {
  const MapData map;
  EXPECT_EQ(map.header.name, GetMessageText("なし"));
  EXPECT_EQ(map.header.width, 20);
  EXPECT_EQ(map.header.height, 15);
  ASSERT_EQ(map.tileLayers.size(), 3u);
  EXPECT_EQ(map.tileLayers[2][19][14], kEmptyTileValue);
  const EventPage page;
  EXPECT_EQ(page.conditionFlags, (std::array<uint8_t, 4>{0x20, 0x20, 0x20, 0x20}));
  EXPECT_EQ(page.opacity, 255);
  const MapEvent event;
  EXPECT_EQ(event.id, -1);
  ASSERT_EQ(event.pages.size(), 1u);
  EXPECT_EQ(event.pages[0].commands.back().Code(), CmdEndOfEvent);
}

}  // namespace
