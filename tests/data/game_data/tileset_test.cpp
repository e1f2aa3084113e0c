/*
 * Tests the tileset loader by writing bytes into a temporary game folder and calling LoadTileSets
 * on them. MakeSet builds sets whose tags and flags show their own stored position, and
 * BuildTileSetData turns them into files of a chosen form and format level. LoadBytes then writes
 * those bytes to Data/BasicData/TileSetData.dat, and the tests compare the loaded list field by
 * field. Older levels are checked for how their chip entries are widened into one numbering.
 * Damaged files are checked through the message boxes the catcher collects, and
 * ConvertChipNumber's mapping and the defaults are tested directly. LoadTileSets writes the file's
 * level into gTileSetFormatLevel, so SetUp and TearDown put that global back each time.
 */
#include "data/game_data/tileset.h"

#include <gtest/gtest.h>

#include <numeric>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/tileset_writer.h"

namespace {

// Tag i and flag i both hold i + 1, so an entry that was moved or padded with zeros never matches
// its new index by chance; for chips = 3 the tags are {1, 2, 3}. Every image slot also gets its
// own name, so a dropped name shows up.
TileSet MakeSet(const std::string& name, size_t chips) {
  TileSet set;
  set.name = name;
  for (size_t i = 0; i < set.imageNames.size(); ++i) set.imageNames[i] = "MapChip/画像" + std::to_string(i) + ".png";
  set.chipTags.resize(chips);
  set.chipFlags.resize(chips);
  for (size_t i = 0; i < chips; ++i) {
    set.chipTags[i] = static_cast<uint8_t>(i + 1);
    set.chipFlags[i] = static_cast<int32_t>(i + 1);
  }
  return set;
}

class TileSetTest : public ::testing::Test {
 protected:
  // These globals are shared by the whole process. Resetting them here keeps a level or encoding
  // left by one test out of the next test's load.
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gTextEncoding = 1;
    gMessageLanguage = 0;
    gTileSetFormatLevel = 4;
  }
  // The older-level test leaves the level of its last file in the global, so it is set back to 4
  // here.
  void TearDown() override { gTileSetFormatLevel = 4; }

  // Writes the bytes to the path that LoadTileSets reads, under the game folder that SetUp
  // registered. The result is whatever LoadTileSets returns.
  bool LoadBytes(const std::vector<uint8_t>& bytes, std::vector<TileSet>& list) {
    folder_.Write("Data/BasicData/TileSetData.dat", bytes);
    return LoadTileSets(list);
  }

  TempFolder folder_;
  // Collects the message boxes raised during a test; Take() hands them over, and tests use an
  // empty result to prove a load stayed silent.
  MessageBoxCatcher boxes_;
};

// At level 4 the chip lists are kept exactly as stored, here with 40 and 100 entries, in every
// form the writer can produce.
TEST_F(TileSetTest, LoadsEveryFormAtLevel4AsStored) {
  const std::vector<TileSet> sets = {MakeSet("草原", 40), MakeSet("洞窟", 100)};
  for (const DataFileForm& form : AllDataFileForms()) {
    SCOPED_TRACE(testing::Message() << "utf8 " << form.utf8 << " scrambled " << form.scrambled);
    std::vector<TileSet> list = InitTileSetList();
    ASSERT_TRUE(LoadBytes(BuildTileSetData(sets, form), list));
    EXPECT_EQ(gTileSetFormatLevel, 4);
    ASSERT_EQ(list.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(list[i].name, sets[i].name);
      EXPECT_EQ(list[i].imageNames, sets[i].imageNames);
      EXPECT_EQ(list[i].chipTags, sets[i].chipTags);
      EXPECT_EQ(list[i].chipFlags, sets[i].chipFlags);
    }
  }
  // No data file form raises a message box, in any iteration.
  EXPECT_TRUE(boxes_.Take().empty());
}

// A plain level-1 file written out byte by byte: one tileset "T" without
// image names, 9 tags and 9 one-byte flags.
const std::vector<uint8_t> kHandWrittenLevel1 = {
    0x00,
    'V',
    0x00,
    0x00,
    'A',
    'R',
    'U',
    'N',
    'M',
    0x00,  // header, UTF-8
    0xCF,  // level 1
    0x01,
    0x00,
    0x00,
    0x00,  // 1 tileset
    0x02,
    0x00,
    0x00,
    0x00,
    'T',
    0x00,  // name
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,
    0x01,
    0,
    0,
    0,
    0,     // 8 empty image
           // names
    0xFF,  // separator
    0x09,
    0x00,
    0x00,
    0x00,
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,     // tags
    0x00,  // skipped
    0x09,
    0x00,
    0x00,
    0x00,
    0x10,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0x01,  // flags
    0xCF,
};

// The loader reads the table above without help from the writer, so this test checks the byte
// layout itself and not just a write-then-read round trip.
TEST_F(TileSetTest, ReadsAHandWrittenLevel1File) {
  std::vector<TileSet> list;
  ASSERT_TRUE(LoadBytes(kHandWrittenLevel1, list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "T");
  std::vector<uint8_t> tags = {1, 2, 3, 4, 5, 6, 7, 8};
  // Indexes 8 to 31 stay zero: at level 1 the loader inserts 24 empty entries after the first 8.
  // The ninth stored tag therefore lands at index 32.
  tags.resize(32);
  tags.push_back(9);
  EXPECT_EQ(list[0].chipTags, tags);
  std::vector<int32_t> flags(33);
  flags[0] = 0x210;
  flags[32] = 0x01;
  EXPECT_EQ(list[0].chipFlags, flags);
  EXPECT_TRUE(boxes_.Take().empty());
}

// Traced example: at level 1 the 40 stored entries become 8 + 24 + 32 = 64. Stored entry 9 falls
// in the third segment, which starts at output index 32 with stored entry 8, so it lands at index
// 33. At level 3 it stays at index 9, because the insert only comes after 16 entries.
TEST_F(TileSetTest, OlderLevelsAreWidenedToOneChipNumbering) {
  // Each level's layout of 40 stored entries after widening, as segments:
  // {first stored entry, count} or {-1, count of inserted zeros}.
  struct Case {
    int32_t level;
    std::vector<std::pair<int, int>> segments;
    size_t movedFlag9;  // where stored flag 9 ends up
  };
  const Case cases[] = {
      {1, {{0, 8}, {-1, 24}, {8, 32}}, 33},
      {2, {{0, 8}, {-1, 24}, {8, 32}}, 33},
      {3, {{0, 16}, {-1, 16}, {16, 24}}, 9},
      {4, {{0, 40}}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TileSet set = MakeSet("old", 40);
    // Bit 0x10 on entry 9 and bit 0x100 on entry 10 are the two bits that levels 1 and 2 mark with
    // 0x200.
    set.chipFlags[9] = 0x10;
    set.chipFlags[10] = 0x100;
    if (c.level == 1) set.chipFlags[11] = 0xFF;  // one byte each at level 1
    TileSetFileOptions options;
    options.level = c.level;
    std::vector<TileSet> list;
    ASSERT_TRUE(LoadBytes(BuildTileSetData({set}, {}, options), list));
    EXPECT_EQ(gTileSetFormatLevel, c.level);
    std::vector<uint8_t> tags;
    for (auto [first, count] : c.segments) {
      // The expected tags are rebuilt from MakeSet's rule, stored value = index + 1. The level-3
      // segment {16, 24} yields tags 17 to 40, and each {-1, n} segment yields n zeros.
      for (int i = 0; i < count; ++i) tags.push_back(first < 0 ? 0 : static_cast<uint8_t>(first + i + 1));
    }
    const TileSet& loaded = list.at(0);
    EXPECT_EQ(loaded.chipTags, tags);
    ASSERT_EQ(loaded.chipFlags.size(), tags.size());
    // Levels 1 and 2 add bit 0x200 to flags with bit 0x10 or 0x100.
    const bool marks = c.level <= 2;
    EXPECT_EQ(loaded.chipFlags[c.movedFlag9], marks ? 0x210 : 0x10);
    // A level-1 flag is one byte: 0x100 cannot be stored there.
    EXPECT_EQ(loaded.chipFlags[c.movedFlag9 + 1], c.level == 1 ? 0 : marks ? 0x300 : 0x100);
    if (c.level == 1) {
      // 0xFF includes bit 0x10, so level 1 marks it: 0xFF | 0x200 = 0x2FF.
      EXPECT_EQ(loaded.chipFlags[c.movedFlag9 + 2], 0x2FF);
    }
    // Image names past the level's count are empty.
    const size_t images = c.level >= 4 ? 32 : c.level == 3 ? 16 : 8;
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(loaded.imageNames[i].empty(), i >= images) << i;
  }
}

// Five level-1 entries are first padded to 8 and then get the 24 inserted zeros. The result is 32
// entries, with tags 1 to 5 followed by zeros and nothing stored after the insert.
TEST_F(TileSetTest, ShortChipListsArePaddedBeforeTheInsert) {
  TileSetFileOptions options;
  options.level = 1;
  std::vector<TileSet> list;
  ASSERT_TRUE(LoadBytes(BuildTileSetData({MakeSet("short", 5)}, {}, options), list));
  std::vector<uint8_t> expected(32, 0);
  for (size_t i = 0; i < 5; ++i) expected[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(list[0].chipTags, expected);
  EXPECT_EQ(list[0].chipFlags.size(), 32u);
}

// The five existing entries are replaced, not merged: a file with 0 records leaves an empty list,
// and one with 3 records leaves three entries named "new".
TEST_F(TileSetTest, TheListTakesTheFilesCount) {
  for (size_t count : {size_t{0}, size_t{3}}) {
    std::vector<TileSet> list(5, MakeSet("old", 10));
    ASSERT_TRUE(LoadBytes(BuildTileSetData(std::vector<TileSet>(count, MakeSet("new", 33))), list));
    ASSERT_EQ(list.size(), count);
    for (const auto& set : list) EXPECT_EQ(set.name, "new");
  }
}

TEST_F(TileSetTest, SilentFailuresAndWarnings) {
  std::vector<TileSet> list = InitTileSetList();
  // No file has been written yet in this folder.
  EXPECT_FALSE(LoadTileSets(list));  // no file
  std::vector<uint8_t> newer = BuildTileSetData({MakeSet("a", 33)});
  // Offset 10 holds the level byte, as in the hand-written file; this value is one the loader
  // turns down without showing a box.
  newer[10] = 0xD3;
  EXPECT_FALSE(LoadBytes(newer, list));
  EXPECT_TRUE(boxes_.Take().empty());
  // Both failed loads leave the list from InitTileSetList untouched.
  EXPECT_EQ(list.size(), 1u);

  TileSetFileOptions noSeparator;
  // The writer puts 0xFE where the separator byte belongs. Each of the two records raises one box
  // with an empty caption, yet the load still succeeds and reads record "b" in full.
  noSeparator.separator = 0xFE;
  ASSERT_TRUE(LoadBytes(BuildTileSetData({MakeSet("a", 33), MakeSet("b", 33)}, {}, noSeparator), list));
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 2u);  // one per record, and the load goes on
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(list[1].chipTags.size(), 33u);
}

// Every damage case must fail with exactly one box showing the tileset load-failure text and the
// file-read-error caption. The cases are cuts at several lengths, a huge count, a wrong last byte
// and a negative tag count.
TEST_F(TileSetTest, DamagedFilesFailWithTheirMessage) {
  const std::vector<uint8_t> good = BuildTileSetData({MakeSet("a", 40), MakeSet("b", 40)});
  std::vector<std::vector<uint8_t>> damaged;
  for (size_t cut : {size_t{5}, size_t{12}, size_t{30}, good.size() / 2, good.size() - 1}) {
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  std::vector<uint8_t> hugeCount = good;
  // The tileset count is stored little-endian in offsets 11 to 14, so setting byte 14 to 0x7F
  // makes the count at least 0x7F000000.
  hugeCount[14] = 0x7F;
  damaged.push_back(hugeCount);
  std::vector<uint8_t> wrongEnd = good;
  // The last byte is the end mark, 0xCF in the hand-written file; any other value there fails the
  // load.
  wrongEnd.back() = 0xD0;
  damaged.push_back(wrongEnd);
  TileSet negative = MakeSet("n", 0);
  std::vector<uint8_t> negativeTags = BuildTileSetData({negative});
  // The tag count follows the name, 32 image names and the separator.
  DataFileWriter prefix(true, 1);
  prefix.String("n");
  for (const auto& image : negative.imageNames) prefix.String(image);
  // 15 is where the first record starts (10 header bytes, the level byte and 4 count bytes).
  // Adding the prefix and 1 skips the separator, and +3 reaches the high byte of the little-endian
  // tag count, so writing 0x80 makes the count negative.
  negativeTags[15 + prefix.size() + 1 + 3] = 0x80;
  damaged.push_back(negativeTags);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<TileSet> list = InitTileSetList();
    EXPECT_FALSE(LoadBytes(damaged[i], list));
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "タイルセットデータの読み込みに失敗しました");
    EXPECT_EQ(boxes[0].caption, "ファイル読み込みエラー");
  }
}

// Traced cases: 0 to 7 are kept; 8 and above move up by 24 (8 gives 32, 100 gives 124). -11 to -34
// map to -n - 3 (-11 gives 8, -34 gives 31). -1 to -10 and anything below -34, including
// INT32_MIN, give 0.
TEST(ConvertChipNumber, MapsEventChipNumbersToChipIndexes) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},    {7, 7},    {8, 32},  {100, 124}, {-11, 8}, {-18, 15},
      {-19, 16}, {-34, 31}, {-35, 0}, {-10, 0},   {-1, 0},  {INT32_MIN, 0},
  };
  for (auto [n, expected] : cases) EXPECT_EQ(ConvertChipNumber(n), expected) << n;
}

// A default TileSet holds 32 tags counting 0 to 31 and 32 zero flags, and InitTileSetList starts
// with exactly one such set.
TEST(TileSetDefaults, TagsCountUpAndFlagsAreZero) {
  const TileSet set;
  std::vector<uint8_t> tags(32);
  std::iota(tags.begin(), tags.end(), 0);
  EXPECT_EQ(set.chipTags, tags);
  EXPECT_EQ(set.chipFlags, std::vector<int32_t>(32));
  EXPECT_EQ(InitTileSetList().size(), 1u);
}

}  // namespace
