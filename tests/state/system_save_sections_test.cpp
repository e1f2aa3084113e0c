/*
 * Tests the readers and the writer of the save file's system and variables sections. Each test
 * builds bytes with SaveBytes, and ReadFrom points the save reader at them with a chosen format
 * version and UTF-8 text. The test then checks the fields read, the final read position and the
 * overflow flag. TearDown releases the buffer and puts back the current format version before the
 * SaveFilesTest teardown runs, so a version chosen by one test never reaches the next. The cases
 * show which items each older version carries, and that a read fails when a count is refused or
 * runs past the data.
 */
#include "state/system_save_sections.h"

#include <gtest/gtest.h>

#include "data/files/save_buffer.h"
#include "support/writers/save_file_writer.h"
#include "world/save_fixture.h"

namespace {

class SaveSectionsTest : public SaveFilesTest {
 protected:
  // Starts reading b from offset 0, then sets the version and text encoding that the section
  // readers check.
  void ReadFrom(const SaveBytes& b, int16_t version) {
    SaveBeginReading(b.bytes, 0);
    gSaveVersion = version;
    gSaveTextUtf8 = 1;
  }
  void TearDown() override {
    SaveReleaseBuffer();
    gSaveVersion = SaveFormatVersion;
    SaveFilesTest::TearDown();
  }

  // Items 1 to 7 of the system section with recognisable values.
  static SaveBytes SystemItemsUpTo7() {
    // The checks read 3600 back as play time, -3 as the BGS, 15 as flash duration, 200 as fog
    // opacity and 3 as text wait frames from these items.
    SaveBytes b;
    b.U8(1).U8(2).I32s({3600, 0});
    b.I32s({5, -3});          // BGM 5, BGS -3
    b.I32s({0x3F000000, 2});  // draw rate 0.5, frame skip 2: skipped
    b.I32s({9, 10, 11, 12, 13, 14, 15, 16, 1});
    for (int k = 0; k < 16; ++k) b.I16(static_cast<int16_t>(k));
    b.I32s({18, 1, 0, 0, 2, 0, 0, 0, 200}).U8(1);
    b.I16(4).I32s({20, 6}).I16(1).I16(2).I16(3).I16(4).I32s({60, 100, 3}).U8(0);
    return b;
  }
};

// Version 100 carries the items after 7, ending with five integers whose last, 5, becomes the
// repeat-cancel key.
TEST_F(SaveSectionsTest, VersionHundredSystemSectionKeepsNewerItems) {
  SaveBytes b = SystemItemsUpTo7();
  b.I32(1);                              // scroll lock
  b.I32s({1, 0});                        // text shadow, mouse input (98)
  b.I32s({7, 30}).U8(1);                 // transition (100)
  b.I32(2).Str32("Hero").Str32("Mage");  // party graphics
  b.I32(1).I32(42);                      // one follower shadow
  b.I32s({1, 2, 3, 4, 5});
  // The preset values are for items this version skips or never carries. Seeing them unchanged
  // after the read shows the reader leaves those fields alone.
  Game_System s;
  s.drawRate = 0.25f;
  s.frameSkipLevel = 1;
  s.confirmKeyCode = 99;
  s.partySpacing = 7;
  s.messagePrefix = "keep";
  s.followerShadowNumbers = {-1, -1, -1, -1, -1};
  ReadFrom(b, 100);
  ASSERT_TRUE(ReadGameSystemSave(s, false));
  // The read position at the end of the buffer shows that every byte was used, including the
  // skipped draw-rate items.
  EXPECT_EQ(gSavePos, static_cast<int32_t>(b.bytes.size()));
  EXPECT_EQ(s.playTimeSeconds, 3600);
  EXPECT_EQ(s.currentBgs, -3);
  EXPECT_EQ(s.drawRate, 0.25f);
  EXPECT_EQ(s.frameSkipLevel, 1);
  EXPECT_EQ(s.initialChoice, 1);
  EXPECT_EQ(s.flashDuration, 15);
  EXPECT_EQ(s.fogOpacity, 200);
  EXPECT_EQ(s.textWaitFrames, 3);
  EXPECT_EQ(s.scrollLock, 1);
  EXPECT_EQ(s.transitionRule, 7);
  EXPECT_EQ(s.partyGraphicNames, (std::vector<std::string>{"Hero", "Mage"}));
  // Only one follower shadow was saved, so entries 1 to 4 keep their earlier -1.
  EXPECT_EQ(s.followerShadowNumbers, (std::vector<int32_t>{42, -1, -1, -1, -1}));
  EXPECT_EQ(s.repeatCancelKey, 5);
  EXPECT_EQ(s.confirmKeyCode, 99);
  EXPECT_EQ(s.partySpacing, 7);
  EXPECT_EQ(s.messagePrefix, "keep");
}

// At version 96, one extra integer before the scroll lock is read and dropped, and the read ends
// exactly at the data's end.
TEST_F(SaveSectionsTest, VersionNinetySixSkipsItsOldIntegerAndStopsAtTheEnd) {
  SaveBytes b = SystemItemsUpTo7();
  b.I32(12345).I32(1);  // the old integer, then the scroll lock
  Game_System s;
  ReadFrom(b, 96);
  ASSERT_TRUE(ReadGameSystemSave(s, false));
  EXPECT_EQ(s.scrollLock, 1);
  // Version 98 expects two more integers that are not there.
  Game_System t;
  ReadFrom(b, 98);
  // The same bytes at version 98 lack the text-shadow and mouse-input integers, so reading runs
  // past the data and sets the overflow flag.
  EXPECT_FALSE(ReadGameSystemSave(t, false));
  EXPECT_EQ(gSaveReadOverflow, 1);
}

// Version 110 reads the variables section into lists that already hold more entries than the save.
TEST_F(SaveSectionsTest, OldVariablesSectionGrowsButNeverShrinksTheLists) {
  SaveBytes b;
  b.I32(1234);                         // random state
  b.I32(1).I32(1).U8(2).I32s({8, 9});  // one map, one event, two slots
  b.I32(1).I32(50);                    // one set of 50
  for (int k = 0; k < 50; ++k) b.I32(k + 1);
  b.I32(4);  // four strings, 16-bit counts before 111
  for (const char* t : {"a", "bb", "", "dddd"}) b.Str16(t);
  b.I32(3);  // three common self lists of 2
  for (int k = 0; k < 3; ++k) b.U8(2).I32s({k, k});
  b.I32(0);
  Game_Variables v;
  // The first set starts with 100 entries of 77. The save gives only 50 values, so the check below
  // shows what happens to the other 50.
  v.variableSets[0].assign(100, 77);
  v.stringVariables.assign(10, "old");
  ReadFrom(b, 110);
  ASSERT_TRUE(ReadGameVariablesSave(v, false));
  EXPECT_EQ(NextRandom(1), 777) << "a snapshot read leaves the random source";
  ASSERT_EQ(v.variableSets[0].size(), 100u);
  EXPECT_EQ(v.variableSets[0][49], 50);
  // Entries past the saved values are cleared to 0, not kept at 77, while the list keeps its
  // length of 100.
  EXPECT_EQ(v.variableSets[0][50], 0);
  EXPECT_EQ(v.variableSets.size(), 1u);
  ASSERT_EQ(v.stringVariables.size(), 10u);
  EXPECT_EQ(v.stringVariables[3], "dddd");
  // The same rule holds for strings: the length of 10 stays, and the entry after the four saved
  // ones is cleared.
  EXPECT_EQ(v.stringVariables[4], "");
  ASSERT_EQ(v.commonSelfNumbers.size(), 4u) << "one list per common event";
  EXPECT_EQ(v.commonSelfNumbers[2].size(), 2u);
  // Three lists were saved, but four exist. The unsaved fourth list holds 100 zeros, and common
  // self strings start as 5 empty entries.
  EXPECT_EQ(v.commonSelfNumbers[3], std::vector<int32_t>(100, 0));
  EXPECT_EQ(v.commonSelfStrings[0], std::vector<std::string>(5));
  EXPECT_EQ(v.mapSelfVariables[0][0], (std::vector<int32_t>{8, 9}));
}

TEST_F(SaveSectionsTest, RefusedAndImpossibleCountsFail) {
  struct Case {
    const char* name;
    SaveBytes bytes;
    bool overflow;
  };
  // Each case starts with the random state 1, then gives counts in the section's order. A negative
  // count or too many sets or lists fails without overflow. Counts larger than the remaining
  // bytes, such as a 9-byte string with one byte present, fail with overflow.
  std::vector<Case> cases = {
      {"negative map count", SaveBytes().I32s({1, -1}), false},
      {"map count past the end", SaveBytes().I32s({1, 0x7FFFFFFF}), true},
      {"10000 sets", SaveBytes().I32s({1, 0, 10000}), false},
      {"set longer than the file", SaveBytes().I32s({1, 0, 1, 1000}), true},
      {"10001 common lists", SaveBytes().I32s({1, 0, 0, 0, 10001}), false},
      {"cut in a string", SaveBytes().I32s({1, 0, 0, 1, 9}).U8('x'), true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Variables v;
    ReadFrom(c.bytes, 142);
    EXPECT_FALSE(ReadGameVariablesSave(v, false));
    // The overflow flag separates refused counts from data that ends early.
    EXPECT_EQ(gSaveReadOverflow != 0, c.overflow);
  }
}

TEST_F(SaveSectionsTest, SoundNumbersBeyondTheSystemDatabaseAreSavedAsPlayByName) {
  struct Case {
    int32_t rows;
    int32_t saved;
  };
  // The BGM 3 is written and read back: it comes back as -3 when type 1 has 12 rows, and as 3 when
  // it has 20.
  for (Case c : {Case{12, -3}, Case{20, 3}}) {
    gSystemDatabase.typeData[1].AssignRows(static_cast<size_t>(c.rows), 0, 1);
    Game_System s;
    s.currentBgm = 3;
    // Writes into a 4096-byte pass. Setting the size to the bytes written and rewinding lets the
    // same buffer be read straight back.
    SaveBeginWritingPass(4096);
    gSavePos = 0;
    WriteGameSystemSave(s);
    gSaveSize = gSavePos;
    gSavePos = 0;
    Game_System t;
    EXPECT_TRUE(ReadGameSystemSave(t, false));
    EXPECT_EQ(t.currentBgm, c.saved);
    // The BGS starts at 0 and is saved as -3 because type 2 has no rows.
    EXPECT_EQ(t.currentBgs, -3) << "type 2 has no rows";
  }
}

}  // namespace
