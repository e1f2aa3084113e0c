// The string operation command (code 122) run on single commands: the
// sixteen operations and their variants, sources and targets, the string
// input's entry, and the special queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_globals.h"
#include "data/files/game_paths.h"
#include "interpreter/commands/string_input.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/string_operation_fixture.h"
#include "platform/platform.h"
#include "presentation/game_pictures.h"
#include "presentation/text_codes.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/temp_folder.h"
#include "support/world_game.h"
#include "support/writers/sound_files.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

using namespace string_operation_test;

// Operations -------------------------------------------------------------

struct OperationCase {
  // Label streamed with each failing expectation, so the failing row can be told apart.
  const char* name;
  // Packed as Op(code) plus source kind in the low bits, with kVariant for the variant form; e.g.
  // Op(3) | 1 = 0x301 takes the first line from string variable kStr1, while kind 0 uses the
  // literal.
  int32_t option;           // args[2]
  std::string target;       // the target's text before
  // Read only when the source kind is 1; with kind 0 the literal is used and kStr1 must come out
  // unchanged, as sourceAfter checks.
  std::string source;       // string variable kStr1 (kind 1) before
  std::string literal;      // strings[0]
  // Only the replace operation (9) reads it, and it is expanded first: in "replace expands",
  // "\\v[1]" becomes "7" before it goes in.
  std::string replacement;  // strings[1]
  std::string expected;     // the target after
  // Checks the write-back: first line, first character and last character remove what they took
  // from the source, e.g. "abc" less its last character leaves "ab".
  std::string sourceAfter;  // kStr1 after
};

// Every row must finish at once (return 1), and rows include not-found results, empty sources and
// out-of-table codes 12, 13 and 15.
TEST_F(StringOperationTest, OperationsAndVariants) {
  // Nine bytes for three characters make each character three bytes, so substr(0, 3) is the first
  // and substr(6) the last; the character operations must cut on these boundaries, not on single
  // bytes.
  const std::string jp = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";  // three Japanese characters
  // In "delete joined occurrence", removing "ab" from "aabb" leaves "ab" again, and that is
  // removed too, so the result is empty. "replace continues after" shows the search resumes past
  // inserted text: "aba" becomes "aabaa", not an endless loop.
  const OperationCase cases[] = {
      {"assign literal", Op(0), "old", "", "abc", "", "abc", ""},
      {"append literal", Op(1), "x", "", "abc", "", "xabc", ""},
      {"assign variable", Op(0) | 1, "old", "src", "", "", "src", "src"},
      {"first line keeps source", Op(2) | 1, "", "abc\r\ndef", "", "", "abc", "abc\r\ndef"},
      {"first line taken off", Op(3) | 1, "", "abc\r\ndef\r\nghi", "", "", "abc", "def\nghi"},
      {"first line without LF", Op(3) | 1, "", "abc", "", "", "abc", ""},
      {"first line of a literal", Op(3), "", "keep", "a\nb", "", "a", "keep"},
      {"first character", Op(4) | 1, "", jp, "", "", jp.substr(0, 3), jp.substr(3)},
      {"first character of empty", Op(4) | 1, "t", "", "", "", "", ""},
      {"first character is a code", Op(4) | 1, "", kBackslashCode + "b", "", "", kBackslashCode, "b"},
      {"last character", Op(1) | kVariant | 1, "t", "abc", "", "", "c", "ab"},
      {"last character is a code", Op(1) | kVariant | 1, "", "a" + kBackslashCode, "", "", kBackslashCode, "a"},
      {"last character Japanese", Op(1) | kVariant | 1, "", jp, "", "", jp.substr(6), jp.substr(0, 6)},
      // The stripped backslash is a lone one again, which the store expands.
      {"strip escapes", Op(0) | kVariant | 1, "",
       "a\x01\x02\x05"
       "b" +
           kBackslashCode,
       "", "", "ab" + kBackslashCode,
       "a\x01\x02\x05"
       "b" +
           kBackslashCode},
      {"variant with another operation", Op(9) | kVariant, "keep", "", "new", "", "new", ""},
      {"delete", Op(8), "banana", "", "a", "", "bnn", ""},
      {"delete joined occurrence", Op(8), "aabb", "", "ab", "", "", ""},
      {"delete empty source", Op(8), "banana", "", "", "", "banana", ""},
      {"delete backslash", Op(8), "a\\b", "", kBackslashCode, "", "ab", ""},
      {"replace continues after", Op(9), "aba", "", "a", "aa", "aabaa", ""},
      {"replace expands", Op(9), "x-x", "", "-", "\\v[1]", "x7x", ""},
      {"replace empty source", Op(9), "aba", "", "", "z", "aba", ""},
      {"before", Op(10), "left=right", "", "=", "", "left", ""},
      {"after", Op(11), "left=right", "", "=", "", "right", ""},
      {"before not found", Op(10), "left=right", "", "#", "", "<<NotFound>>", ""},
      {"after not found", Op(11), "left", "", "", "", "<<NotFound>>", ""},
      {"after ignores CR", Op(11) | 1, "ab\ncd", "b\r\n", "", "", "cd", "b\r\n"},
      {"before keeps backslash code", Op(10), "a\\b=c", "", "=", "", "a" + kBackslashCode + "b", ""},
      {"12 as 0", Op(12), "old", "", "abc", "", "abc", ""},
      {"13 as 0", Op(13), "old", "", "abc", "", "abc", ""},
      {"15 as 1", Op(15), "x", "", "abc", "", "xabc", ""},
      {"no source kind", Op(1) | 4, "x", "", "abc", "", "x", ""},
      {"source kind 15", Op(0) | 15, "x", "", "abc", "", "", ""},
  };
  // Each row sets both variables again, since several operations write back into kStr1 and would
  // leak into the next row.
  for (const OperationCase& c : cases) {
    SetStringVariable(kStr0, nullptr, c.target);
    SetStringVariable(kStr1, nullptr, c.source);
    // Arguments are target, option and source variable; literal and replacement travel as the
    // command's strings, so rows that use neither still pass them.
    EXPECT_EQ(Run({kStr0, c.option, kStr1}, {c.literal, c.replacement}), 1) << c.name;
    EXPECT_EQ(Str(kStr0), c.expected) << c.name;
    EXPECT_EQ(Str(kStr1), c.sourceAfter) << c.name;
  }
  // No row, not even the not-found and empty-source ones, may file an error report.
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StringOperationTest, IndirectSourceAndTargetAndWriteBack) {
  // kNum0 holds the ID of kStr5, so kind 2 reading kNum0 reads kStr5.
  SetVariable(kNum0, kStr5);
  // With bit 0x10 the target argument kNum1 is followed to the string variable it names, kStr0 +
  // 7.
  SetVariable(kNum1, kStr0 + 7);
  SetStringVariable(kStr5, nullptr, "xyz");
  // Kind 2 through a number variable; target through bit 4.
  Run({kNum1, Op(0) | 0x10 | 2, kNum0});
  EXPECT_EQ(Str(kStr0 + 7), "xyz");
  // Kind 2 naming a string variable directly reads it.
  Run({kStr0, Op(0) | 2, kStr5});
  EXPECT_EQ(Str(kStr0), "xyz");
  // First character and first line write back through the number variable.
  Run({kStr0, Op(4) | 2, kNum0});
  EXPECT_EQ(Str(kStr0), "x");
  // The write-back lands on kStr5, the string behind the indirection, and leaves kNum0 holding its
  // ID.
  EXPECT_EQ(Str(kStr5), "yz");
  SetStringVariable(kStr5, nullptr, "l1\nl2");
  Run({kStr0, Op(3) | 2, kNum0});
  EXPECT_EQ(Str(kStr0), "l1");
  // With a bare LF the remainder "l2" keeps no line break.
  EXPECT_EQ(Str(kStr5), "l2");
  SetStringVariable(kStr5, nullptr, "pq");
  // The last-character variant through kind 2: "q" is taken and "p" stays behind in kStr5.
  Run({kStr0, Op(1) | kVariant | 2, kNum0});
  EXPECT_EQ(Str(kStr0), "q");
  EXPECT_EQ(Str(kStr5), "p");
}

// Leading spaces and a sign are accepted, text without digits gives 0, and values past the int32
// range saturate.
TEST_F(StringOperationTest, NumberTargetTakesTheLeadingInteger) {
  struct {
    const char* text;
    int32_t expected;
  } cases[] = {{"12abc", 12},
               {"  -7x", -7},
               {"abc", 0},
               {"+5", 5},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) {
    Run({kNum0, Op(0)}, {c.text});
    EXPECT_EQ(GetVariable(kNum0), c.expected) << c.text;
  }
}

TEST_F(StringOperationTest, SourceIsExpandedInTheEventsContext) {
  // A variable holding an escape is stored expanded; a literal twice.
  // Self variable 2 of map event 4 on map 3 is the event's own.
  gGameVariables.mapOverride = 3;
  SetVariable(1000042, 55);
  SetStringVariable(kStr1, nullptr, "v=\\v[1] s=\\self[2] \\c[1]");
  Run({kStr0, Op(0) | 1, kStr1});
  // The colour escape is not replaced by a value but stored as its text code with argument 1.
  EXPECT_EQ(Str(kStr0), "v=7 s=55 " + TextCodeWithValue(TextCodeColor, 1));
  // The literal's first expansion yields an escape that the second expands.
  SetStringVariable(kStr5, nullptr, "\\v[1]");
  // "\\s[5]" reads kStr5's text "\\v[1]"; only the second pass turns that into 7, so a single
  // expansion would leave "\\v[1]".
  Run({kStr0, Op(0)}, {"\\s[5]"});
  EXPECT_EQ(Str(kStr0), "7");
}

// The walk must still advance when a character's computed length is below zero, and the fault is
// reported exactly once.
TEST_F(StringOperationTest, CharacterLengthBelowZeroIsReportedAndOneByteTaken) {
  SetStringVariable(kStr1, nullptr, std::string("\x01\x80xy", 4));
  Run({kStr0, Op(4) | 1, kStr1});
  EXPECT_EQ(Str(kStr0), "\x01");
  EXPECT_EQ(Str(kStr1), std::string("\x80xy", 3));
  auto reports = TakeReports();
  EXPECT_EQ(reports.size(), 1u);
  // The last-character walk steps over the same code one byte at a time and
  // ends (once reported).
  SetStringVariable(kStr1, nullptr, std::string("ab\x01\x80", 4));
  Run({kStr0, Op(1) | kVariant | 1, kStr1});
  EXPECT_EQ(Str(kStr0), "\x80");
  EXPECT_EQ(Str(kStr1), std::string("ab\x01", 3));
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(StringOperationTest, DispatchedAsCode122) {
  // The second command is a string input (kind 3) into kStr1, with 10 as the requested length.
  std::vector<EventCommand> list =
      CommandBuilder().Add(122, {kStr0, Op(0)}, {"hi"}).Add(122, {kStr1, Op(0) | 3, 10}).Build();
  // While another input is open, that command returns 0 and the frame stops on it.
  gGameRunState.stringInputOpen = 1;
  SetStringVariable(kStr1, nullptr, "typed before");
  in_.BeginCommands(&list);
  // The count is cleared before each frame so the per-frame command cap cannot end the run early.
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(in_);
  EXPECT_EQ(Str(kStr0), "hi");
  EXPECT_EQ(in_.line, 1);  // waits at the string input
  EXPECT_EQ(Str(kStr1), "typed before");
  gGameRunState.stringInputOpen = 0;
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(in_);
  // The input opened: the target is emptied and the event waits for it.
  EXPECT_EQ(Str(kStr1), "");
  EXPECT_NE(in_.stringInputHandle, 0);
  EXPECT_FALSE(in_.IsIdle());
}

// String input ------------------------------------------------------------

TEST_F(StringOperationTest, StringInputWaitsWhileAnotherIsOpen) {
  SetStringVariable(kStr0, nullptr, "before");
  gGameRunState.stringInputOpen = 1;
  // Returning 0 keeps the command for a later frame; the target must stay untouched meanwhile.
  EXPECT_EQ(Run({kStr0, Op(1) | 3, 20}), 0);
  EXPECT_EQ(Str(kStr0), "before");
  gGameRunState.stringInputOpen = 0;
  // The target is first set from empty texts, whatever the operation.
  EXPECT_EQ(Run({kStr0, Op(1) | 3, 20}), 1);
  EXPECT_EQ(Str(kStr0), "");
}

// The requested length is clamped to 4..5000; an older data version or utf8 off grows it by about
// half (20 → 30, 21 → 31), and even INT_MAX with both settings still yields 5000.
TEST_F(StringOperationTest, StringInputLengthAndInitialText) {
  struct {
    int32_t requested, version, utf8, expected;
  } lengths[] = {{20, 250, 1, 20},     {20, 229, 1, 30}, {21, 250, 0, 31},          {1, 250, 1, 4},
                 {9000, 250, 1, 5000}, {-5, 250, 1, 4},  {2147483647, 229, 0, 5000}};
  // utf8 is a global setting shared with other tests, so it is put back after the loop.
  const int32_t savedUtf8 = gGameBasicData.utf8;
  for (const auto& c : lengths) {
    gDataVersion = static_cast<int16_t>(c.version);
    gGameBasicData.utf8 = c.utf8;
    EXPECT_EQ(StringInputMaxLength(c.requested), c.expected) << c.requested << " " << c.version;
  }
  gGameBasicData.utf8 = savedUtf8;
  const std::string jp = "\xE3\x81\x82\xE3\x81\x84";
  // The stored code becomes a plain backslash again in the input's starting text.
  EXPECT_EQ(StringInputInitialText("a" + kBackslashCode + "b", 10), "a\\b");
  // Six bytes hold "ab" plus one three-byte character (5 bytes); the next character would need 8.
  EXPECT_EQ(StringInputInitialText("ab" + jp, 6), "ab\xE3\x81\x82");  // never half a character
  // The first character would end at byte 5, past the limit of 4, so it is dropped whole.
  EXPECT_EQ(StringInputInitialText("ab" + jp, 4), "ab");
  EXPECT_EQ(StringInputInitialText("a\x01\x05\x03\x10\x10\x01", 4), "a");  // never half a code
}

// Queries -----------------------------------------------------------------

class StringQueryTest : public StringOperationTest {
 protected:
  // Saves the map, player and common-event name index globals the queries overwrite; TearDown
  // restores them before the base fixture's own teardown.
  void SetUp() override {
    StringOperationTest::SetUp();
    savedEvents_ = gMap.events;
    savedTileSet_ = gMap.tileSet;
    savedNames_ = gMap.eventNameIndex;
    savedMapId_ = gMap.mapId;
    savedPlayer_ = gPlayer;
    savedCommonIndex_ = gCommonEventNameIndex;
  }
  void TearDown() override {
    gMap.events = savedEvents_;
    gMap.tileSet = savedTileSet_;
    gMap.eventNameIndex = savedNames_;
    gMap.mapId = savedMapId_;
    gPlayer = savedPlayer_;
    gCommonEventNameIndex = savedCommonIndex_;
    StringOperationTest::TearDown();
  }
  // The target is first set to "unchanged", so a query that wrote nothing would show; operation 5
  // runs on the literal query text.
  std::string Query(const std::string& text) {
    SetStringVariable(kStr0, nullptr, "unchanged");
    Run({kStr0, Op(5)}, {text});
    return Str(kStr0);
  }
  static Game_Event Event(int32_t id, const std::string& name) {
    Game_Event event(1, MakeTestEvent(id, name, 0, 0, {MakeTestPage(0)}));
    return event;
  }
  std::vector<Game_Event> savedEvents_;
  TileSet savedTileSet_;
  std::map<std::string, int32_t> savedNames_;
  std::map<std::string, int32_t> savedCommonIndex_;
  int32_t savedMapId_ = 0;
  Game_Player savedPlayer_;
};

// Two events share ID 5: the name query returns the last match ("chest2"), the file-name query the
// first, the one with a tile graphic.
TEST_F(StringQueryTest, MapAndCommonEventQueries) {
  gMap.mapId = -1;
  gMap.events.clear();
  gMap.events.push_back(Event(3, "door"));
  gMap.events.back().graphicName = "Chara/door.png";
  // The overlays follow the main graphic, joined by "\n", and the empty overlay stays as an empty
  // line.
  gMap.events.back().overlayGraphics = {"Chara/a.png", "", "Chara/c.png"};
  gMap.events.push_back(Event(5, "chest"));
  gMap.events.back().tileGraphic = 5;
  gMap.events.push_back(Event(5, "chest2"));
  // The ID-from-name query goes through this index: "door" is found, "none" gives -1.
  gMap.eventNameIndex = {{"door", 3}};
  // Matching is case-sensitive: "shop" gives -1.
  gCommonEventNameIndex = {{"Shop", 12}};
  gPlayer.graphicName = "Chara/hero.png";
  gPlayer.overlayGraphics.clear();
  // With no followers, -3 finds nothing, while -2 reads the player's own graphic.
  gPlayer.followers.clear();
  // Only tile image slots 0..31 exist; 32 and -1 read "<<NotFound>>".
  gMap.tileSet.imageNames[0] = "MapChip/a.png";
  gMap.tileSet.imageNames[31] = "MapChip/z.png";

  const struct {
    const char* query;
    const char* expected;
  } cases[] = {
      {"<<GET_MAPEVENT_ID_FROM_NAME>>door", "3"},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>none", "-1"},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>5", "chest2"},  // the last that matches
      {"<<GET_MAPEVENT_NAME_FROM_ID>>9", "<<NotFound>>"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>Shop", "12"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>shop", "-1"},
      {"<<GET_TILE_FILENAME>>0", "MapChip/a.png"},
      {"<<GET_TILE_FILENAME>>31", "MapChip/z.png"},
      {"<<GET_TILE_FILENAME>>32", "<<NotFound>>"},
      {"<<GET_TILE_FILENAME>>-1", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME>>-1", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME>>5", "<TILE>37"},  // the first that matches
      {"<<GET_MAPEV_FILENAME>>3", "Chara/door.png\nChara/a.png\n\nChara/c.png"},
      {"<<GET_MAPEV_FILENAME>>-2", "Chara/hero.png"},
      {"<<GET_MAPEV_FILENAME>>-3", "<<NotFound>>"},  // no follower
      {"<<GET_MAPEV_FILENAME>>7", "<<NotFound>>"},
      {"<<GET_FILENAME_FROM_PICTURE>>1", "<<NotFound>>"},
      {"<<GET_SOUNDTIME>>BGM/x.ogg", "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.expected) << c.query;
}

TEST_F(StringQueryTest, SoundAndPictureQueriesAskTheirSubsystems) {
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  // 27225 samples at 22050 Hz last 1234.6 ms, and the query truncates that to "1234".
  folder.Write("BGM/x.ogg", VorbisFile(ToneSamples(27225, 22050, 440.0), 22050));  // 1234.6 ms
  gPictures.Clear(false);
  Game_Picture& shown = gPictures.InsertFresh(0);
  shown.number = 2;
  shown.fileName = "Picture/p.png";
  gPictures.Reindex();
  // The query names the file with a backslash, yet it finds the file written as "BGM/x.ogg".
  EXPECT_EQ(Query("<<GET_SOUNDTIME>>BGM\\x.ogg"), "1234");
  EXPECT_EQ(PlatformGetSoundHandleCount(), 0);  // the sound measured is released
  // The lookup is by picture number after Reindex: 2 finds the inserted picture, 3 has no entry.
  EXPECT_EQ(Query("<<GET_FILENAME_FROM_PICTURE>>2"), "Picture/p.png");
  EXPECT_EQ(Query("<<GET_FILENAME_FROM_PICTURE>>3"), "<<NotFound>>");
  gPictures.Clear(false);
}

// ASCII counts 1 and each three-byte character counts 2, so "abc" plus one of them gives 5.
TEST_F(StringQueryTest, WidthQueries) {
  // The cut keeps whole characters only: width 3 cannot take the width-2 character after "ab", so
  // it yields "ab", while width 4 fits it.
  const std::string jp = "\xE3\x81\x82";
  const struct {
    std::string query;
    std::string expected;
  } cases[] = {
      {"<<GET_STRING_WIDTH_COUNT>>abc" + jp, "5"},
      {"<<GET_STRING_WIDTH_COUNT>>a\\b" + kBackslashCode, "4"},  // backslashes count as X
      {"<<GET_STRING_WIDTH_COUNT>>ab\r\ncd\ne", "5"},            // line ends not counted
      {"<<GET_STRING_WIDTH_COUNT>>\\v[1]\\v[1]", "2"},           // the literal's own expansion
      {"<<GET_STRING_WIDTH_COUNT>>a\x01\x02\x05"
       "b",
       "2"},  // codes stripped
      {"<<CUT_STRING_WIDTH_COUNT=3>>ab" + jp + "c", "ab"},
      {"<<CUT_STRING_WIDTH_COUNT=4>>ab" + jp + "c", "ab" + jp},
      {"<<CUT_STRING_WIDTH_COUNT=2>>a\\bc", "aX"},
      {"<<CUT_STRING_WIDTH_COUNT=9>>a\nb", "a\nb"},
      {"<<CUT_STRING_WIDTH_COUNT=-1>>abc", "abc"},  // an unsigned maximum
      {"<<CUT_STRING_WIDTH_COUNT=0>>abc", ""},
      {"<<CUT_STRING_WIDTH_COUNT=3 abc", "<<CUT_STRING_WIDTH_COUNT=3 abc"},  // no ">>"
  };
  // A cut of -1 is read as an unsigned maximum and removes nothing; a query without ">>" is not
  // parsed and is stored as plain text.
  for (const auto& c : cases) EXPECT_EQ(Query(c.query), c.expected) << c.query;
}

}  // namespace
