#include "state/page_conditions.h"

#include <gtest/gtest.h>

#include "data/game_data/map_file.h"
#include "state/game_variables.h"
#include "state/variables_fixture.h"

namespace {

// The conditions read the live store: the fixture's variables, its map 1
// with map events 2 and 7, and no report unless a test asks for one.
class PageConditionsTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    world().events.resize(2);
    world().events[0].id = 2;
    world().events[1].id = 7;
  }

  static void SetCondition(EventPage& page, int k, int comparison, int32_t left, int32_t right) {
    page.conditionFlags[k] = static_cast<uint8_t>(comparison << 4 | 1);
    page.conditionLeft[k] = left;
    page.conditionRight[k] = right;
  }
};

TEST_F(PageConditionsTest, EveryComparisonAgainstItsBoundary) {
  struct Case {
    int comparison;
    int32_t a;
    int32_t b;
    bool holds;
  };
  const Case cases[] = {
      {0, 6, 5, true},  {0, 5, 5, false},  {1, 5, 5, true},  {1, 4, 5, false},  {2, 5, 5, true}, {2, 4, 5, false},
      {3, 5, 5, true},  {3, 6, 5, false},  {4, 4, 5, true},  {4, 5, 5, false},  {5, 4, 5, true}, {5, 5, 5, false},
      {6, 13, 5, true}, {6, 13, 6, false}, {7, 5, 5, false}, {15, 5, 5, false},
  };
  for (const Case& c : cases) {
    SetVariable(2000000, c.a);
    EventPage page;
    SetCondition(page, 0, c.comparison, 2000000, c.b);
    EXPECT_EQ(PageConditionsHold(page, 1), c.holds) << "comparison " << c.comparison << " a " << c.a << " b " << c.b;
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(PageConditionsTest, StopsAtTheFirstConditionNotInUse) {
  EventPage page;                         // default flags 0x20: not in use
  SetCondition(page, 1, 2, 2000000, 99);  // would fail, but condition 0 is off
  EXPECT_TRUE(PageConditionsHold(page, 1));

  EventPage two;
  SetCondition(two, 0, 2, 5, 5);
  SetCondition(two, 1, 1, 7, 3);
  SetCondition(two, 3, 2, 1, 2);  // after the unused condition 2: never looked at
  EXPECT_TRUE(PageConditionsHold(two, 1));

  EventPage allFour;
  for (int k = 0; k < 4; ++k) SetCondition(allFour, k, 2, k, k);
  EXPECT_TRUE(PageConditionsHold(allFour, 1));
  SetCondition(allFour, 3, 2, 1, 2);
  EXPECT_FALSE(PageConditionsHold(allFour, 1));
}

TEST_F(PageConditionsTest, AConditionOffReadsNothing) {
  // A string variable as an operand is refused with a report when read, so
  // a report shows that a condition behind an unused one was read.
  EventPage page;
  SetCondition(page, 1, 2, 3000000, 0);
  EXPECT_TRUE(PageConditionsHold(page, 1));
  EXPECT_TRUE(TakeReports().empty());
  SetCondition(page, 0, 2, 3000000, 0);
  PageConditionsHold(page, 1);
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(PageConditionsTest, LiteralsReadThemselvesAndVariablesTheirValue) {
  gGameVariables.variableSets[0][3] = 33;
  EventPage page;
  SetCondition(page, 0, 2, 2000003, 33);
  EXPECT_TRUE(PageConditionsHold(page, 0));
  SetCondition(page, 0, 2, 42, 42);
  EXPECT_TRUE(PageConditionsHold(page, 0));
  SetCondition(page, 0, 2, 999999, 999999);  // the last literal
  EXPECT_TRUE(PageConditionsHold(page, 0));
}

TEST_F(PageConditionsTest, SelfVariablesAndFieldsAreTakenRelativeToTheEvent) {
  // Each case puts 555 where the operand should lead for event 7 and 111
  // where reading it as written would lead, then compares it with 555.
  struct Case {
    int32_t operand;
    bool left;
    int32_t readsFrom;
    int32_t asWritten;  // 0: reads 0 as written
  };
  const Case cases[] = {
      // Left: the whole self-variable range is this event's.
      {1000023, true, 1000073, 1000023},
      {1100023, true, 1000073, 1100023},
      {1000000, true, 1000070, 0},
      {1199999, true, 1000079, 1199999},
      {9190004, true, 9100074, 0},
      // Right: only the "this event" range; 1,000,023 stays event 2's.
      {1000023, false, 1000023, 1000073},
      {1099999, false, 1099999, 1000079},
      {1100023, false, 1000073, 1100023},
      {9190000, false, 9100070, 0},
      // The last ID of the field range is the graphic, a string that reads
      // 0 as a number either way; the one before it is a number.
      {9199993, false, 9100073, 0},
      // Outside the ranges nothing moves.
      {1200000, true, 1200000, 1000070},
  };
  for (const Case& c : cases) {
    RebuildGameVariables();
    world().events[1] = FakeCharacter();
    world().events[1].id = 7;
    if (c.asWritten != 0) SetVariable(c.asWritten, 111);
    SetVariable(c.readsFrom, 555);
    ASSERT_EQ(GetVariable(c.readsFrom), 555) << c.readsFrom;
    EventPage page;
    if (c.left) {
      SetCondition(page, 0, 2, c.operand, 555);
    } else {
      SetCondition(page, 0, 2, 555, c.operand);
    }
    EXPECT_TRUE(PageConditionsHold(page, 7)) << c.operand << (c.left ? " on the left" : " on the right");
  }
}

TEST_F(PageConditionsTest, BitTestComparesWithTheStoredRightOperand) {
  // Comparison 6 compares (a AND b) with the right operand as stored, not as
  // read: a right operand naming a variable holding 4 passes with a = 12
  // only when 12 AND 4 equals the ID itself, which it never does.
  SetVariable(2000000, 12);
  SetVariable(2000001, 4);
  EventPage page;
  SetCondition(page, 0, 6, 2000000, 2000001);
  EXPECT_FALSE(PageConditionsHold(page, 1));
  SetCondition(page, 0, 6, 2000000, 4);
  EXPECT_TRUE(PageConditionsHold(page, 1));
}

}  // namespace
