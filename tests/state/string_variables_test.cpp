/*
 * Checks reading and writing string variables through their numeric ids, range by range: the plain
 * string list, common-event self strings, map event and party graphics, and Database string
 * fields. The fixture fills the user, variable and system Databases, adds one map event and three
 * party members, and sets five string variables to "s". It clears pending reports, so each test
 * counts only its own. Most checks pair an access with TakeReports, which tells apart failures
 * that report from those that quietly give "<<ERROR>>" or an empty string.
 */
#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "state/game_variables.h"
#include "state/variables_fixture.h"

namespace {

// Looks texts up through the message catalogue, so the expected reports match whatever language is
// current.
std::string Msg(const char* key) { return GetMessageText(key); }

class StringVariablesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    FillType(gUserDatabase, 0, {1000, 2000}, 2);
    FillType(gVariableDatabase, 0, {2000, 1000}, 2);
    FillType(gSystemDatabase, 1, {2000}, 1);
    world().events.resize(1);
    world().events[0].id = 0;
    world().events[0].graphic = "CharaChip/a.png";
    world().party.resize(3);
    world().party[0].graphic = "hero.png";
    // Five entries, so ids 3000000 to 3000004 read "s" and 3000005 onward are past the list.
    gGameVariables.stringVariables.assign(5, "s");
    TakeReports();
  }
};

// Among the reads, only id 1500000 reports. The other failing ids give "<<ERROR>>" or an empty
// string without a report.
TEST_F(StringVariablesTest, ReadsEveryRange) {
  gGameVariables.commonSelfStrings[2][2] = "seven";
  struct Row {
    int32_t id;
    const char* expected;
    bool reports;
  };
  // 15000207 reads commonSelfStrings[2][2], set just above. The 9100000 ids reach map event 0's
  // graphic and the 9180000 ids reach the party's graphics; 9180009 is party member 0.
  const Row rows[] = {
      {-4, "<<ERROR>>", false},
      {999999, "<<ERROR>>", false},
      {1000035, "<<ERROR>>", false},
      {1500000, "<<ERROR>>", true},
      {2000000, "<<ERROR>>", false},
      {3000004, "s", false},
      {3000010, "", false},  // past the list: empty, no report
      {15000207, "seven", false},
      {15000204, "<<ERROR>>", false},  // a number slot
      {15000905, "", false},           // no such common event
      {9100009, "CharaChip/a.png", false},
      {9100008, "<<ERROR>>", false},
      {9100019, "<<ERROR>>", false},  // no event 1
      {9180009, "hero.png", false},
      {9180039, "<<ERROR>>", false},  // only two followers
      {9900026, "", false},           // message prefix
      {1000000001, "r0i1", false},
      {1100000100, "r1i0", false},
      {1301000000, "r0i0", false},
      {1200000000, "<<ERROR>>", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(GetStringVariable(row.id), row.expected) << row.id;
    // Taking the reports after each row keeps one row's reports from being counted against the
    // next.
    EXPECT_EQ(TakeReports().size(), row.reports ? 1u : 0u) << row.id;
  }
}

TEST_F(StringVariablesTest, WritesGrowTheirLists) {
  // Writing index 10 grows the list from 5 to 11 entries. The gap entries, such as 3000007, read
  // back empty.
  SetStringVariable(3000010, nullptr, "ten");
  EXPECT_EQ(gGameVariables.stringVariables.size(), 11u);
  EXPECT_EQ(GetStringVariable(3000010), "ten");
  EXPECT_EQ(GetStringVariable(3000007), "");
  // Common event 6 is past the four lists made at reset.
  SetStringVariable(15000607, nullptr, "far");
  // The list count grows to 7 so that index 6 exists. A number slot of the new list still reads as
  // an error.
  ASSERT_EQ(gGameVariables.commonSelfStrings.size(), 7u);
  EXPECT_EQ(GetStringVariable(15000607), "far");
  EXPECT_EQ(GetStringVariable(15000604), "<<ERROR>>");
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StringVariablesTest, WritesToNumberPlacesReport) {
  // Each of these seven writes targets a place that cannot hold a string. Each makes exactly one
  // report, in call order.
  SetStringVariable(1500000, nullptr, "x");
  SetStringVariable(15000010, nullptr, "x");
  SetStringVariable(1000000000, nullptr, "x");
  SetStringVariable(1100000001, nullptr, "x");
  SetStringVariable(1301000001, nullptr, "x");  // item 1 does not exist in type 1
  SetStringVariable(2000000, nullptr, "abc");
  SetStringVariable(-5, nullptr, "abc");
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 7u);
  // Taken after the writes, so the expected location is the one in effect when the reports were
  // made.
  const std::string location = ErrorLocationText();
  EXPECT_EQ(reports[0],
            (ReportTexts{Msg("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"), location, ""}));
  EXPECT_EQ(reports[1], (ReportTexts{Msg("文字列をコモンセルフの整数域に代入しようとしました"), location,
                                     FormatText(Msg("格納先 %d"), {15000010})}));
  EXPECT_EQ(reports[2][0], Msg("ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"));
  EXPECT_EQ(reports[3][0], Msg("可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました"));
  EXPECT_EQ(reports[4][0], Msg("システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"));
  const char* numberOnly =
      "格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました";
  // Number-only ids put the id and the written text into the message, as in 2000000 with "abc".
  EXPECT_EQ(reports[5], (ReportTexts{FormatText(Msg(numberOnly), {2000000, "abc"}), location, ""}));
  EXPECT_EQ(reports[6][0], FormatText(Msg(numberOnly), {-5, "abc"}));
}

TEST_F(StringVariablesTest, DatabaseStringWritesGrowRows) {
  // Row 4 did not exist in a type of two rows. The write adds rows until it exists, so the type
  // ends with 5 rows.
  SetStringVariable(1000000401, nullptr, "late");
  EXPECT_EQ(gUserDatabase.typeData[0].RowCount(), 5);
  EXPECT_EQ(GetStringVariable(1000000401), "late");
  // The variable Database given by the caller (a snapshot's) is the one used.
  Database snapshot = gVariableDatabase;
  // The write and the read both name the snapshot, so the value lands only in the copy.
  SetStringVariable(1100000300, &snapshot, "snap");
  EXPECT_EQ(GetStringVariable(1100000300, 0, &snapshot), "snap");
  // The live variable Database keeps its two rows, which shows the snapshot write never touched
  // it.
  EXPECT_EQ(gVariableDatabase.typeData[0].RowCount(), 2);
}

TEST_F(StringVariablesTest, GraphicWritesRefreshMapEventsAndFlagSprites) {
  // A map event's graphic write sets the event's refresh count and the run state's
  // character-graphics flag.
  SetStringVariable(9100009, nullptr, "b.png");
  EXPECT_EQ(world().events[0].graphic, "b.png");
  EXPECT_EQ(world().events[0].refreshes, 1);
  EXPECT_EQ(gGameRunState.characterGraphicsDirty, 1);
  gGameRunState.characterGraphicsDirty = 0;
  // A party member's graphic write sets the same flag but leaves that member's refresh count at 0.
  SetStringVariable(9180019, nullptr, "f.png");
  EXPECT_EQ(world().party[1].graphic, "f.png");
  EXPECT_EQ(world().party[1].refreshes, 0);
  EXPECT_EQ(gGameRunState.characterGraphicsDirty, 1);
  // Another digit or a missing character: nothing, no report.
  gGameRunState.characterGraphicsDirty = 0;
  // Digit 8 is not the graphic slot, and follower 3 is past the three-member party.
  SetStringVariable(9100008, nullptr, "x");
  SetStringVariable(9180039, nullptr, "x");
  EXPECT_EQ(gGameRunState.characterGraphicsDirty, 0);
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
