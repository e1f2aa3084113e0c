#include "data/page_conditions.h"

#include <gtest/gtest.h>

#include <map>

#include "data/map_file.h"

namespace {

// A variable store in miniature: literals read as themselves, known IDs
// read their value, every other ID reads 0; the IDs asked for are kept.
std::map<int32_t, int32_t> gValues;
std::vector<int32_t> gAsked;

int32_t ReadFake(int32_t id) {
  gAsked.push_back(id);
  if (id < 1000000) return id;
  auto it = gValues.find(id);
  return it == gValues.end() ? 0 : it->second;
}

class PageConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gValues.clear();
    gAsked.clear();
    saved_ = gPageConditionVariableReader;
    gPageConditionVariableReader = ReadFake;
  }
  void TearDown() override { gPageConditionVariableReader = saved_; }

  static void SetCondition(EventPage& page, int k, int comparison, int32_t left, int32_t right) {
    page.conditionFlags[k] = static_cast<uint8_t>(comparison << 4 | 1);
    page.conditionLeft[k] = left;
    page.conditionRight[k] = right;
  }

  PageConditionVariableReader saved_ = nullptr;
};

TEST_F(PageConditionsTest, EveryComparisonAgainstItsBoundary) {
  struct Case {
    int comparison;
    int32_t a;
    int32_t b;
    bool holds;
  };
  const Case cases[] = {
      {0, 6, 5, true},   {0, 5, 5, false}, {1, 5, 5, true},  {1, 4, 5, false}, {2, 5, 5, true},
      {2, 4, 5, false},  {3, 5, 5, true},  {3, 6, 5, false}, {4, 4, 5, true},  {4, 5, 5, false},
      {5, 4, 5, true},   {5, 5, 5, false}, {6, 13, 5, true}, {6, 13, 6, false}, {7, 5, 5, false},
      {15, 5, 5, false},
  };
  for (const Case& c : cases) {
    gValues[2000000] = c.a;
    EventPage page;
    SetCondition(page, 0, c.comparison, 2000000, c.b);
    EXPECT_EQ(PageConditionsHold(page, 1), c.holds) << "comparison " << c.comparison << " a " << c.a << " b " << c.b;
  }
}

TEST_F(PageConditionsTest, StopsAtTheFirstConditionNotInUse) {
  EventPage page;  // default flags 0x20: not in use
  SetCondition(page, 1, 2, 2000000, 99);  // would fail, but condition 0 is off
  EXPECT_TRUE(PageConditionsHold(page, 1));
  EXPECT_TRUE(gAsked.empty());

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

TEST_F(PageConditionsTest, SelfVariablesAndFieldsAreTakenRelativeToTheEvent) {
  struct Case {
    int32_t left;
    int32_t right;
    int32_t askedLeft;
    int32_t askedRight;
  };
  const Case cases[] = {
      // Left: the whole self-variable range is this event's.
      {1000023, 0, 1000073, 0},
      {1100023, 0, 1000073, 0},
      {9190004, 0, 9100074, 0},
      // Right: only the "this event" range; 1,000,023 stays event 2's.
      {0, 1000023, 0, 1000023},
      {0, 1100023, 0, 1000073},
      {0, 9199999, 0, 9100079},
      // Outside the ranges nothing moves.
      {1200000, 9189999, 1200000, 9189999},
  };
  for (const Case& c : cases) {
    gAsked.clear();
    EventPage page;
    SetCondition(page, 0, 5, c.left, c.right);
    PageConditionsHold(page, 7);
    ASSERT_EQ(gAsked.size(), 2u);
    EXPECT_EQ(gAsked[0], c.askedLeft) << c.left;
    EXPECT_EQ(gAsked[1], c.askedRight) << c.right;
  }
}

TEST_F(PageConditionsTest, BitTestComparesWithTheStoredRightOperand) {
  // Comparison 6 compares (a AND b) with the right operand as stored, not as
  // read: a right operand naming a variable holding 4 passes with a = 12
  // only when 12 AND 4 equals the ID itself, which it never does.
  gValues[2000000] = 12;
  gValues[2000001] = 4;
  EventPage page;
  SetCondition(page, 0, 6, 2000000, 2000001);
  EXPECT_FALSE(PageConditionsHold(page, 1));
  SetCondition(page, 0, 6, 2000000, 4);
  EXPECT_TRUE(PageConditionsHold(page, 1));
}

TEST(PageConditionsDefaultReader, LiteralsReadThemselvesAndVariablesZero) {
  EventPage page;
  page.conditionFlags[0] = 0x21;  // equal
  page.conditionLeft[0] = 2000000;
  page.conditionRight[0] = 0;
  EXPECT_TRUE(PageConditionsHold(page, 0));
  page.conditionLeft[0] = 42;
  page.conditionRight[0] = 42;
  EXPECT_TRUE(PageConditionsHold(page, 0));
}

}  // namespace
