/*
 * Tests the save file's byte format and how loading treats damaged files. A game is saved to slot
 * 1, unscrambled and checked field by field, then loaded and written again to compare the bytes.
 * Damaged copies are made by cutting, extending or patching the good file. Each one is loaded to
 * check the result, which renamed file is left in the Save folder, and the single error report.
 * SectionEnds replays the writer in a measuring pass to find where each section ends. Each case
 * clears the Save folder, the report queue and gSaveCache before loading, so no state carries over
 * between cases.
 */
#include "world/save_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/files/save_buffer.h"
#include "data/files/scrambler.h"
#include "data/game_data/game_basic_data.h"
#include "save_fixture.h"
#include "state/system_save_sections.h"
#include "support/writers/save_file_writer.h"

namespace {

// Relative to the game folder; the tests add ".broken" or ".anotherGame" to it for the names a
// failed load renames the file to.
const std::string kSlot1 = "Save/SaveData01.sav";

class SaveFileFormatTest : public SaveFilesTest {
 protected:
  // Puts a number variable, a string variable, system strings, the play time and a Database cell
  // into the game, so every kind of section has content; the round trip reads back 2000005 and
  // 3000001.
  void MakeGame() {
    SetVariable(2000005, 7);
    SetStringVariable(3000001, nullptr, "abcdefgh");
    gGameSystem.messagePrefix = "pre";
    gGameSystem.playTimeSeconds = 4321;
    gGameSystem.fogFile = "Fog\\a.png";
    gVariableDatabase.SetNumber(0, 1, 0, 55);
  }

  // Positions where each section ends in the plain file of slot 1: the
  // header, map, system, variables, player, pictures, Database and replay.
  std::vector<int32_t> SectionEnds() {
    // The writers run in file order on slot 1's cached snapshot, and gSavePos is recorded after
    // each one; DamageMatrix asserts the last end plus the closing byte gives the plain file's
    // size.
    Game_State& s = gSaveCache.SnapshotFor(SaveCacheKey(folder_.Utf8() + kSlot1));
    std::vector<int32_t> ends;
    SaveBeginMeasuringPass();
    gSavePos = kSavePrologueSize + 1;
    WriteSaveHeader();
    ends.push_back(gSavePos);
    s.map.WriteSave(s.system.doNotSaveTiles);
    ends.push_back(gSavePos);
    WriteGameSystemSave(s.system);
    ends.push_back(gSavePos);
    WriteGameVariablesSave(s.variables);
    ends.push_back(gSavePos);
    s.player.WriteSave();
    ends.push_back(gSavePos);
    s.pictures.WriteSave();
    ends.push_back(gSavePos);
    SaveWriteByte(SaveDatabaseTag);
    SaveWriteInt32(static_cast<int32_t>(s.variableDatabase.typeData.size()));
    // Set only around the type writes and put back to 0 right after them.
    gDbSaveDirection = 1;
    for (DbTypeData& type : s.variableDatabase.typeData) type.Write();
    gDbSaveDirection = 0;
    ends.push_back(gSavePos);
    ReplayLog::WriteSave();
    ends.push_back(gSavePos);
    // Clears the count-only state the measuring pass used before the function returns.
    gSaveCountOnly = 0;
    return ends;
  }

  bool LoadSlot1() { return LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData"); }
};

TEST_F(SaveFileFormatTest, WrittenReadAndWrittenAgainIsByteIdenticalWithTheDocumentedFrame) {
  MakeGame();
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  std::vector<uint8_t> first = Bytes(kSlot1);

  // Header fields in the unscrambled file: 0x19 at byte 20 and at the last byte, a 16-bit
  // little-endian length of 6 at bytes 21 and 22 for "Quest" and its terminator at 28, and the
  // version 142 at bytes 29 and 30. Byte 2 holds the 8-bit sum from byte 20 to the end.
  std::vector<uint8_t> plain = UnscrambledSave(first);
  EXPECT_EQ(plain[6], 'U');
  EXPECT_EQ(plain[8], 0);
  EXPECT_EQ(plain[20], 0x19);
  EXPECT_EQ(plain[21] | plain[22] << 8, 6);  // "Quest" + 1
  EXPECT_EQ(std::string(plain.begin() + 23, plain.begin() + 28), "Quest");
  EXPECT_EQ(plain[28], 0);
  EXPECT_EQ(plain[29] | plain[30] << 8, 142);
  EXPECT_EQ(plain.back(), 0x19);
  EXPECT_EQ(plain[2], ByteSum8(plain.data(), 20, static_cast<int32_t>(plain.size())));
  // The scrambled file differs from the plain one at byte 20, where the body starts.
  EXPECT_NE(first[20], plain[20]) << "the body is scrambled";

  // Both stores are emptied, so the values checked below can only come from the file.
  ResetSaveCache();
  RebuildGameVariables();
  ASSERT_TRUE(LoadSlot1());
  EXPECT_EQ(ReadSaveVariable(1, 2000005, "Save/SaveData"), 7);
  EXPECT_EQ(ReadSaveStringVariable(1, 3000001, "Save/SaveData"), "abcdefgh");
  EXPECT_EQ(ReadSaveVariable(1, 9000024, "Save/SaveData"), 1) << "the saved flag of a loadable slot";
  // The fixture's fixed clock and random seed keep the writer's seeds the same, so the rewritten
  // file can match byte for byte.
  ASSERT_TRUE(WriteSaveFile(gSaveCache, true, folder_.Utf8() + kSlot1));
  EXPECT_EQ(Bytes(kSlot1), first);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(SaveFileFormatTest, DamageMatrix) {
  MakeGame();
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> good = Bytes(kSlot1);
  const std::vector<uint8_t> plain = UnscrambledSave(good);
  const std::vector<int32_t> ends = SectionEnds();
  ASSERT_EQ(static_cast<size_t>(ends.back()) + 1, plain.size());
  // The string variable's text is located so that one of its bytes can be changed while the sum is
  // left stale.
  size_t stringAt = std::string(plain.begin(), plain.end()).find("abcdefgh");
  ASSERT_NE(stringAt, std::string::npos);
  const size_t closing = plain.size() - 1;

  enum class Outcome { Loads, SilentFail, Broken, AnotherGame };
  struct Case {
    std::string name;
    std::function<std::vector<uint8_t>()> file;
    Outcome outcome;
    std::string detail;  // the damage report's second text
  };
  auto truncated = [&](size_t length) {
    return
        [&, length] { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
  };
  auto trailing = [&](size_t count) {
    return [&, count] {
      std::vector<uint8_t> file = good;
      file.insert(file.end(), count, 0xAB);
      return file;
    };
  };
  // The plain copy is patched and scrambled again; fixSum says whether the header sum is
  // recomputed, so that only the patched field causes the failure.
  auto patched = [&](size_t at, uint8_t value, bool fixSum) {
    return [&, at, value, fixSum] {
      std::vector<uint8_t> p = plain;
      p[at] = value;
      return ResealedSave(p, fixSum, closing + 1);
    };
  };
  const std::string key = SaveCacheKey(folder_.Utf8() + kSlot1);
  const char* names[] = {"header", "map", "system", "variables", "player", "pictures", "database"};
  // Up to 199 trailing bytes still load, but 200 or more are broken. Files cut inside the header,
  // or missing only the closing byte, fail silently and stay in place.
  std::vector<Case> cases = {
      {"empty", truncated(0), Outcome::SilentFail, ""},
      {"20 bytes", truncated(20), Outcome::SilentFail, ""},
      {"inside header", truncated(25), Outcome::SilentFail, ""},
      {"no closing byte", truncated(closing), Outcome::SilentFail, ""},
      {"199 trailing", trailing(199), Outcome::Loads, ""},
      {"200 trailing", trailing(200), Outcome::Broken, key},
      {"201 trailing", trailing(201), Outcome::Broken, key},
      {"wrong sentinel", patched(20, 0x18, true), Outcome::Broken, ""},
      {"wrong closing byte", patched(closing, 0x18, true), Outcome::Broken, ""},
      {"flipped text byte", patched(stringAt + 2, 'X', false), Outcome::Broken, key},
      {"newer version", patched(29, 143, true), Outcome::AnotherGame, ""},
  };
  // The names cover the first seven ends; the cut after the Database leaves out the replay
  // section.
  for (size_t k = 0; k + 1 < ends.size(); ++k) {
    cases.push_back(
        {std::string("cut after ") + names[k], truncated(static_cast<size_t>(ends[k])), Outcome::Broken, key});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a folder with only the damaged file, so a renamed file left by an
    // earlier case cannot pass the Exists checks.
    std::filesystem::remove_all(folder_.path() / "Save");
    folder_.Write(kSlot1, c.file());
    TakeReports();
    ResetSaveCache();
    EXPECT_EQ(LoadSlot1(), c.outcome == Outcome::Loads);
    EXPECT_EQ(folder_.Exists(kSlot1), c.outcome == Outcome::Loads || c.outcome == Outcome::SilentFail);
    EXPECT_EQ(folder_.Exists(kSlot1 + ".broken"), c.outcome == Outcome::Broken);
    EXPECT_EQ(folder_.Exists(kSlot1 + ".anotherGame"), c.outcome == Outcome::AnotherGame);
    auto reports = TakeReports();
    if (c.outcome == Outcome::Loads || c.outcome == Outcome::SilentFail) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
    }
    if (c.outcome == Outcome::Broken) {
      EXPECT_NE(reports[0][0].find("corrupted"), std::string::npos) << reports[0][0];
      // The error log shows paths below the game folder without it.
      if (c.detail.empty()) {
        EXPECT_EQ(reports[0][1], "");
      } else {
        // The report's second text must be a part of the key and show the file name in lower case.
        EXPECT_NE(c.detail.find(reports[0][1]), std::string::npos) << reports[0][1];
        EXPECT_NE(reports[0][1].find("savedata01.sav"), std::string::npos);
      }
      // The failed load left a blank snapshot: the variable reads 0.
      EXPECT_EQ(gSaveCache.SnapshotFor(key).variables.GetVariable(2000005), 0);
    }
  }
}

TEST_F(SaveFileFormatTest, EveryTruncationFailsWithoutCrashing) {
  MakeGame();
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> good = Bytes(kSlot1);
  // Steps by 1 through the first 40 bytes, which hold the header, and by 5 after that.
  for (size_t length = 0; length < good.size(); length += length < 40 ? 1 : 5) {
    std::filesystem::remove_all(folder_.path() / "Save");
    folder_.Write(kSlot1, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    ResetSaveCache();
    ASSERT_FALSE(LoadSlot1()) << length;
  }
}

TEST_F(SaveFileFormatTest, ForeignTitleIsRenamedAsideWithoutOverwritingAndReported) {
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  folder_.Write(kSlot1 + ".anotherGame", std::string_view("older"));
  // The game's title changes after saving under "Quest", so the file now belongs to another game.
  gGameBasicData.strings[GameBasicData::kTitle] = "Other";
  ResetSaveCache();
  TakeReports();
  EXPECT_FALSE(LoadSlot1());
  EXPECT_FALSE(folder_.Exists(kSlot1));
  // A file already exists under ".anotherGame", so the load adds "x" to the new name and keeps the
  // older file's bytes.
  EXPECT_TRUE(folder_.Exists(kSlot1 + ".anotherGamex"));
  auto bytes = Bytes(kSlot1 + ".anotherGame");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "older");
  auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][1].find("Quest"), std::string::npos) << reports[0][1];
  EXPECT_NE(reports[0][2].find(".anotherGamex"), std::string::npos) << reports[0][2];
}

TEST_F(SaveFileFormatTest, PlainBodyWithZeroSeedsLoadsWithoutSumTest) {
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  std::vector<uint8_t> plain = UnscrambledSave(Bytes(kSlot1));
  // Zeroing bytes 0, 3 and 9 makes the loader read the body as plain, and the wrong sum at byte 2
  // does not stop the load.
  plain[0] = plain[3] = plain[9] = 0;
  plain[2] = 0x5A;  // not the sum: never looked at without seeds
  folder_.Write(kSlot1, plain);
  ResetSaveCache();
  EXPECT_TRUE(LoadSlot1());
}

}  // namespace
