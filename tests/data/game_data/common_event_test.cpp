/*
 * Tests loading of the common event data file and importing of export files into the global
 * gCommonEvents list. Each test writes bytes into a temporary game folder through the fixture,
 * calls LoadCommonEvents or ImportCommonEvents, then checks the resulting entries and the message
 * boxes caught during the call. The bytes are either built by the writer helpers from CommonEvent
 * values or written out by hand. SetUp points the game folder at the temporary folder and resets
 * the shared globals, so every test starts from an empty list; TearDown clears the list again.
 * RichEvent supplies events whose fields all differ from the defaults, so a field that is lost or
 * defaulted during loading shows up.
 */
#include "data/game_data/common_event.h"

#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "support/command_builder.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/common_event_writer.h"

namespace {

// Several fields derive from n so that records in one file can be told apart: for n = 2 the name
// ends in "2", conditionVariable is 2000002 and conditionValue is -2. The route and the list
// fields do not depend on n.
CommonEvent RichEvent(int32_t n) {
  CommonEvent e;
  e.name = "コモン" + std::to_string(n);
  e.condition = 0x21;
  e.conditionVariable = 2000000 + n;
  e.conditionValue = -n;
  e.optionByte1 = 3;
  e.optionByte2 = 4;
  CommandBuilder b;
  // Command 101 carries n as its operand and one text; the nested 121 lands at indent 1, which
  // LoadsEveryForm checks on commands[1].
  b.Add(101, {n}, {"こんにちは"}).Nested([](CommandBuilder& in) { in.Add(121, {2000000, 1, 0, 0x100}); });
  b.Add(201, {-1}).Route(RouteBuilder().Options({1, 2, 3, 4, 5, 6}).Step(44, {3}, "se").Build());
  // Commands() keeps this final code-0 command as the fourth entry, and the load tests expect it
  // to read back as CmdEndOfEvent.
  b.Add(0);
  e.commands = b.Commands();
  e.noteFlags = {1};
  e.note = "メモ";
  // Twelve texts is one more than the 11 a fresh entry holds, so a size of 12 after loading shows
  // that the block holding texts was actually read.
  e.texts.assign(12, "t");
  e.byteSettings = {1, 2, 3};
  e.textLists.assign(10, {});
  e.textLists[1] = {"a", "b"};
  e.intLists.assign(11, {});
  e.intLists[2] = {7, -8};
  e.intSettings = {1, 2, 3, 4, 5, 6};
  e.extraValue = 77;
  // Slot 99 stays empty in a fresh entry, so it tells whether the later blocks were read or kept.
  e.slotTexts[99] = "slot";
  e.extraText = "extra";
  e.extraText2 = "extra2";
  e.returnSlot = 42;
  return e;
}

class CommonEventTest : public ::testing::Test {
 protected:
  // Each global is reset here because the loader reads them. At stamp 13000, version bytes 0x8F
  // and 0x90 both load in VersionAndEndBytes.
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gCommonEvents.clear();
    gEditStamp = 13000;
    gTextEncoding = 1;
    gMessageLanguage = 0;
  }
  void TearDown() override { gCommonEvents.clear(); }

  // Writes under Data/ while passing a path relative to it; the error text in
  // DamagedFilesFailWithTheirMessage shows the loader joins the two.
  bool LoadBytes(const std::vector<uint8_t>& bytes) {
    folder_.Write("Data/BasicData/CommonEvent.dat", bytes);
    return LoadCommonEvents("BasicData/CommonEvent.dat");
  }
  // The import takes a full path and the index of the first entry to fill. It returns the number
  // of records imported, or -1 when it refuses the file.
  int32_t ImportBytes(const std::vector<uint8_t>& bytes, int32_t first) {
    folder_.Write("Export.common", bytes);
    return ImportCommonEvents(folder_.Utf8() + "Export.common", first);
  }

  TempFolder folder_;
  // Catches message boxes raised during a call. Take drains them, which the per-case box counts
  // inside the loops rely on.
  MessageBoxCatcher boxes_;
};

TEST_F(CommonEventTest, LoadsEveryForm) {
  const std::vector<CommonEvent> events = {RichEvent(0), RichEvent(1), RichEvent(2)};
  // Runs every combination of UTF-8 and scrambled forms; each pass replaces the whole list, so the
  // size stays 3.
  for (const DataFileForm& form : AllDataFileForms()) {
    SCOPED_TRACE(testing::Message() << "utf8 " << form.utf8 << " scrambled " << form.scrambled);
    ASSERT_TRUE(LoadBytes(BuildCommonEventDat(events, form)));
    ASSERT_EQ(gCommonEvents.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
      const CommonEvent& e = gCommonEvents[i];
      // Ids come from the record's position, not from a field of RichEvent.
      EXPECT_EQ(e.id, i);
      EXPECT_EQ(e.name, "コモン" + std::to_string(i));
      EXPECT_EQ(e.condition, 0x21);
      EXPECT_EQ(e.conditionVariable, 2000000 + i);
      EXPECT_EQ(e.conditionValue, -i);
      EXPECT_EQ(e.optionByte2, 4);
      ASSERT_EQ(e.commands.size(), 4u);
      EXPECT_EQ(e.commands[0].args, (std::vector<int32_t>{101, i}));
      EXPECT_EQ(e.commands[0].strings, std::vector<std::string>{"こんにちは"});
      EXPECT_EQ(e.commands[1].indent, 1);
      ASSERT_EQ(e.commands[2].moveRoutes.size(), 1u);
      // The route does not depend on n, so event 0's route serves as the expected value for every
      // i.
      EXPECT_EQ(e.commands[2].moveRoutes[0], events[0].commands[2].moveRoutes[0]);
      EXPECT_EQ(e.commands[3].Code(), CmdEndOfEvent);
      EXPECT_EQ(e.note, "メモ");
      EXPECT_EQ(e.texts.size(), 12u);
      EXPECT_EQ(e.byteSettings, (std::vector<uint8_t>{1, 2, 3}));
      EXPECT_EQ(e.textLists[1], (std::vector<std::string>{"a", "b"}));
      EXPECT_EQ(e.intLists.size(), 11u);
      EXPECT_EQ(e.intLists[2], (std::vector<int32_t>{7, -8}));
      EXPECT_EQ(e.intSettings.size(), 6u);
      EXPECT_EQ(e.extraValue, 77);
      EXPECT_EQ(e.slotTexts[99], "slot");
      EXPECT_EQ(e.extraText, "extra");
      EXPECT_EQ(e.extraText2, "extra2");
      EXPECT_EQ(e.returnSlot, 42);
    }
  }
  EXPECT_TRUE(boxes_.Take().empty());
}

// An export file written out byte by byte: one record that ends after
// block A, with one command (code 101) which the loader marks as the end.
const std::vector<uint8_t> kHandWrittenExport = {
    0x6D, 0x38, 0x0C, 0x03,                                      // UTF-8 magic
    0x01, 0x00, 0x00, 0x00,                                      // 1 record
    0x01,                                                        // lead byte
    0x09, 0x00, 0x00, 0x00,                                      // id (replaced by the number)
    0x21,                                                        // condition
    0x80, 0x84, 0x1E, 0x00,                                      // variable 2,000,000
    0x05, 0x00, 0x00, 0x00,                                      // value 5
    0x06, 0x07,                                                  // option bytes
    0x02, 0x00, 0x00, 0x00, 'C',  0x00, 0x01, 0x00, 0x00, 0x00,  // 1 command
    0x01, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // code 101, indent 0, no texts, no route
    0x00, 0x00, 0x00, 0x00,                                      // no note flags
    0x8E,
};

// The record's stored id 9 is replaced by the target index 0. Its only command, code 101, reads
// back as the end of the event.
TEST_F(CommonEventTest, ImportsAHandWrittenRecord) {
  ASSERT_EQ(ImportBytes(kHandWrittenExport, 0), 1);
  ASSERT_EQ(gCommonEvents.size(), 1u);
  const CommonEvent& e = gCommonEvents[0];
  EXPECT_EQ(e.id, 0);
  EXPECT_EQ(e.condition, 0x21);
  EXPECT_EQ(e.conditionVariable, 2000000);
  EXPECT_EQ(e.conditionValue, 5);
  EXPECT_EQ(e.optionByte1, 6);
  EXPECT_EQ(e.optionByte2, 7);
  EXPECT_EQ(e.name, "C");
  ASSERT_EQ(e.commands.size(), 1u);
  EXPECT_EQ(e.commands[0].Code(), CmdEndOfEvent);
}

TEST_F(CommonEventTest, VersionAndEndBytes) {
  struct Case {
    uint8_t version;
    uint8_t end;
    bool loads;
  };
  // Loading succeeds only for the pairs marked true. For example, 0xC9 loads with end byte 0x8F,
  // while 0x90 with end 0xC9 is refused.
  const Case cases[] = {{0x8F, 0x8F, true},  {0x90, 0x90, true},  {0xC9, 0x8F, true},
                        {0x91, 0x90, false}, {0x8E, 0x90, false}, {0x90, 0xC9, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(LoadBytes(BuildCommonEventDat({RichEvent(0)}, {}, c.version, c.end)), c.loads)
        << std::hex << int(c.version) << " " << int(c.end);
  }
  EXPECT_TRUE(boxes_.Take().empty());  // these fail silently
}

TEST_F(CommonEventTest, EditStampRule) {
  struct Case {
    int32_t stamp;
    uint8_t version;
    bool loads;
  };
  const Case cases[] = {
      {20000, 0x8F, false}, {24399, 0x90, false}, {24400, 0x8F, true}, {19999, 0x90, true}, {20000, 0xC9, true}};
  for (const Case& c : cases) {
    // Set before each load because the loader checks the stamp against the version byte.
    gEditStamp = c.stamp;
    EXPECT_EQ(LoadBytes(BuildCommonEventDat({RichEvent(0)}, {}, c.version)), c.loads) << c.stamp;
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), c.loads ? 0u : 1u) << c.stamp;
    if (!c.loads) {
      EXPECT_EQ(boxes[0].caption, "Error");
      EXPECT_NE(boxes[0].text.find("整合性"), std::string::npos);
    }
  }
}

TEST_F(CommonEventTest, ARecordEndingAfterBlockAKeepsWhatTheEntryHeld) {
  CommonEventRecordForm onlyA;
  onlyA.lastBlock = 'A';
  ASSERT_TRUE(LoadBytes(BuildCommonEventDat({RichEvent(0)}, {}, 0x90, 0x90, onlyA)));
  // A record that stops after block A leaves a fresh entry at its defaults: 11 empty texts, 10
  // zero bytes, 5 ints, an empty slot 99 and returnSlot -1.
  const CommonEvent& fresh = gCommonEvents[0];
  EXPECT_EQ(fresh.texts, std::vector<std::string>(11));
  EXPECT_EQ(fresh.byteSettings, std::vector<uint8_t>(10));
  EXPECT_EQ(fresh.intSettings, std::vector<int32_t>(5));
  EXPECT_EQ(fresh.slotTexts[99], "");
  EXPECT_EQ(fresh.returnSlot, -1);

  // Imported over an entry that held a full event: the blocks not in the
  // record keep their values, the five lists with minimum sizes are reset.
  ASSERT_TRUE(LoadBytes(BuildCommonEventDat({RichEvent(5)})));
  // The true argument selects the UTF-8 form. RichEvent(5)'s later blocks stay in entry 0, and
  // only the name comes from RichEvent(8).
  ASSERT_EQ(ImportBytes(BuildCommonExport({RichEvent(8)}, true, onlyA), 0), 1);
  const CommonEvent& over = gCommonEvents[0];
  EXPECT_EQ(over.name, "コモン8");
  EXPECT_EQ(over.slotTexts[99], "slot");
  EXPECT_EQ(over.extraValue, 77);
  EXPECT_EQ(over.extraText, "extra");
  EXPECT_EQ(over.extraText2, "extra2");
  EXPECT_EQ(over.returnSlot, 42);
  EXPECT_EQ(over.texts, std::vector<std::string>(11));
}

TEST_F(CommonEventTest, ListsGrowAndNeverShrink) {
  // With 3 texts the list is grown to 11 and the third stays "x"; with 20 texts it keeps all 20.
  for (size_t count : {size_t{3}, size_t{20}}) {
    CommonEvent e = RichEvent(0);
    e.texts.assign(count, "x");
    ASSERT_TRUE(LoadBytes(BuildCommonEventDat({e})));
    EXPECT_EQ(gCommonEvents[0].texts.size(), std::max<size_t>(count, 11)) << count;
    EXPECT_EQ(gCommonEvents[0].texts[count - 1], "x");
  }
  CommonEvent few = RichEvent(0);
  few.byteSettings = {9};
  few.intSettings = {1};
  few.textLists.assign(2, {});
  // byteSettings takes exactly the file's one value, while intSettings grows from 1 to 5 and
  // textLists from 2 to 10.
  ASSERT_TRUE(LoadBytes(BuildCommonEventDat({few})));
  EXPECT_EQ(gCommonEvents[0].byteSettings, std::vector<uint8_t>{9});  // exactly the file's count
  EXPECT_EQ(gCommonEvents[0].intSettings.size(), 5u);
  EXPECT_EQ(gCommonEvents[0].textLists.size(), 10u);
}

TEST_F(CommonEventTest, AnUnknownMarkerWarnsOnceAndReadsOn) {
  CommonEventRecordForm form;
  // An unrecognised marker for block A still loads. It raises one "読み込み失敗" box, and the blocks
  // after it are read normally.
  form.markerA = 0x93;
  ASSERT_TRUE(LoadBytes(BuildCommonEventDat({RichEvent(0)}, {}, 0x90, 0x90, form)));
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "読み込み失敗");
  EXPECT_EQ(gCommonEvents[0].texts.size(), 12u);  // block B was read
  EXPECT_EQ(gCommonEvents[0].returnSlot, 42);
}

TEST_F(CommonEventTest, ImportsGrowTheListAndKeepEntriesInPlace) {
  // Entries 0..4 exist before the import, and the import starts at entry 10.
  ResizeCommonEvents(5);
  const CommonEvent* first = &gCommonEvents[0];
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8);
    // Records go to entries 10, 11 and 12, growing the list to 13. The gap entries 5..9 become
    // fresh events with ids equal to their index and a lone end command. The second pass writes to
    // the same places, so the size stays 13.
    ASSERT_EQ(ImportBytes(BuildCommonExport({RichEvent(1), RichEvent(2), RichEvent(3)}, utf8), 10), 3);
    ASSERT_EQ(gCommonEvents.size(), 13u);
    EXPECT_EQ(&gCommonEvents[0], first);  // running interpreters point into entries
    for (size_t i = 5; i < 10; ++i) {
      EXPECT_EQ(gCommonEvents[i].id, static_cast<int32_t>(i));
      ASSERT_EQ(gCommonEvents[i].commands.size(), 1u);
      EXPECT_EQ(gCommonEvents[i].commands[0].Code(), CmdEndOfEvent);
    }
    EXPECT_EQ(gCommonEvents[12].id, 12);
    EXPECT_EQ(gCommonEvents[12].name, "コモン3");
    EXPECT_EQ(gCommonEvents[12].commands[0].strings[0], "こんにちは");
    EXPECT_EQ(gCommonEvents[12].commands.back().Code(), CmdEndOfEvent);
  }
  // When the list is already longer than needed, the import does not shrink it: the size stays 50
  // and entry 1 takes RichEvent(2).
  ResizeCommonEvents(50);
  ASSERT_EQ(ImportBytes(BuildCommonExport({RichEvent(1), RichEvent(2)}), 0), 2);
  EXPECT_EQ(gCommonEvents.size(), 50u);
  EXPECT_EQ(gCommonEvents[1].name, "コモン2");
}

TEST_F(CommonEventTest, ImportRefusesWhatItCannotRead) {
  ResizeCommonEvents(4);
  std::vector<uint8_t> wrongMagic = BuildCommonExport({RichEvent(1)});
  // The four-byte magic comes first, then the record count at bytes 4..7 in little-endian order.
  wrongMagic[0] = 0x6E;
  std::vector<uint8_t> negativeCount = BuildCommonExport({RichEvent(1)});
  // Setting the top bit of byte 7 makes the count negative; setting byte 6 to 0x7F makes it far
  // larger than the file.
  negativeCount[7] = 0x80;
  std::vector<uint8_t> hugeCount = BuildCommonExport({RichEvent(1)});
  hugeCount[6] = 0x7F;
  for (const auto& bytes : {wrongMagic, negativeCount, hugeCount}) EXPECT_EQ(ImportBytes(bytes, 4), -1);
  // A negative first index is refused before anything is read, and so is a missing file. The list
  // keeps its 4 entries after every refusal.
  EXPECT_EQ(ImportBytes(BuildCommonExport({RichEvent(1)}), -1), -1);
  EXPECT_EQ(ImportCommonEvents(folder_.Utf8() + "Missing.common", 4), -1);
  EXPECT_EQ(gCommonEvents.size(), 4u);
}

TEST_F(CommonEventTest, ImportStopsAtTheFirstDamagedRecord) {
  ResizeCommonEvents(3);
  gCommonEvents[2].name = "kept";
  std::vector<uint8_t> bytes = BuildCommonExport({RichEvent(1), RichEvent(2), RichEvent(3)});
  // Zero the lead byte of the second record.
  DataFileWriter one(true, 1);
  // Measures the first record with the same writer form, so the second record starts at 8 +
  // one.size(), after the magic and the count.
  WriteCommonEventRecord(one, RichEvent(1));
  bytes[8 + one.size()] = 0;
  // The damaged record still counts. The first record is imported, the second becomes a lone end
  // command, and the third record is not read, so entry 2 keeps "kept". No box is raised.
  ASSERT_EQ(ImportBytes(bytes, 0), 3);
  EXPECT_EQ(gCommonEvents[0].name, "コモン1");
  ASSERT_EQ(gCommonEvents[1].commands.size(), 1u);
  EXPECT_EQ(gCommonEvents[1].commands[0].Code(), CmdEndOfEvent);
  EXPECT_EQ(gCommonEvents[2].name, "kept");
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(CommonEventTest, DamagedFilesFailWithTheirMessage) {
  const std::vector<uint8_t> good = BuildCommonEventDat({RichEvent(0), RichEvent(1)});
  std::vector<std::vector<uint8_t>> damaged;
  // Cuts fall at several places in the file, from inside the header to two bytes before the end.
  for (size_t cut : {size_t{4}, size_t{13}, size_t{40}, size_t{200}, good.size() / 2, good.size() - 2}) {
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  std::vector<uint8_t> hugeCount = good;
  // Byte 14 is overwritten with 0x7F, as in the count damage above.
  hugeCount[14] = 0x7F;
  damaged.push_back(hugeCount);
  CommonEvent noCommands = RichEvent(0);
  noCommands.commands.clear();
  // A file holding an event with no commands also fails the load.
  damaged.push_back(BuildCommonEventDat({noCommands}));
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(LoadBytes(damaged[i]));
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_NE(boxes[0].text.find("Data/BasicData/CommonEvent.dat"), std::string::npos) << boxes[0].text;
    // Even after a failed load, every entry left in the list ends with CmdEndOfEvent.
    for (const CommonEvent& e : gCommonEvents) {
      ASSERT_FALSE(e.commands.empty());
      EXPECT_EQ(e.commands.back().Code(), CmdEndOfEvent);
    }
  }
}

TEST_F(CommonEventTest, AMissingFileFailsWithItsMessage) {
  EXPECT_FALSE(LoadCommonEvents("BasicData/CommonEvent.dat"));
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  // A missing file gets its own fixed text and caption, unlike the "Error" box that names the path
  // for damaged files.
  EXPECT_EQ(boxes[0].text, "コモンイベントデータの読み込みに失敗しました");
  EXPECT_EQ(boxes[0].caption, "読み込みエラー");
}

TEST(CommonEventDefaults, ADefaultCommonEventEndsAtOnce) {
  // A default event already holds one end command, so running it ends at once.
  const CommonEvent e;
  ASSERT_EQ(e.commands.size(), 1u);
  EXPECT_EQ(e.commands[0].Code(), CmdEndOfEvent);
  EXPECT_EQ(e.condition, 32);
  EXPECT_EQ(e.conditionVariable, 2000000);
  EXPECT_EQ(e.returnSlot, -1);
  EXPECT_EQ(e.noteFlags, std::vector<uint8_t>{0});
}

}  // namespace
