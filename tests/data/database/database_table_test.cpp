// The flat cell storage of a Database type: texts kept in one pool per type
// must read back exactly through rewrites, row moves and pool compaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/database/database.h"

namespace {

std::vector<DbDataRow> RowsOf(const DbTypeData& type) {
  std::vector<DbDataRow> rows;
  for (int32_t d = 0; d < type.RowCount(); ++d) rows.push_back(type.Row(static_cast<size_t>(d)));
  return rows;
}

TEST(DatabaseTable, TextsReadBackThroughRewritesAndCompaction) {
  DbTypeData type;
  type.AssignRows(3, 1, 2);
  std::vector<std::vector<std::string>> want(3, std::vector<std::string>(2));
  auto set = [&](size_t d, size_t k, const std::string& text) {
    ASSERT_TRUE(type.SetText(d, k, text));
    want[d][k] = text;
  };
  set(0, 0, "first");
  set(0, 1, "second");
  set(1, 0, "a longer text than before");
  set(0, 0, "1st");                        // shorter: in place
  set(0, 1, "a second that grew longer");  // longer: moves
  set(2, 1, "");
  // A text that is a view of the same type's texts, into a cell that grows
  // (the pool may move under the view) and into its own cell.
  ASSERT_TRUE(type.SetText(2, 0, type.Text(1, 0)));
  want[2][0] = want[1][0];
  ASSERT_TRUE(type.SetText(1, 0, type.Text(1, 0).substr(2)));
  want[1][0] = want[1][0].substr(2);
  // Enough rewrites to leave most of the pool unused, so that it compacts.
  for (int32_t n = 0; n < 4000; ++n)
    set(static_cast<size_t>(n % 3), static_cast<size_t>(n % 2),
        std::string(40 + n % 50, static_cast<char>('a' + n % 26)));
  set(1, 1, "end");
  for (size_t d = 0; d < 3; ++d) {
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(type.Text(d, k), want[d][k]) << d << " " << k;
  }
}

TEST(DatabaseTable, RowOperationsMoveNumbersAndTextsTogether) {
  DbTypeData type;
  type.AssignRows(3, 2, 1);
  for (size_t d = 0; d < 3; ++d) type.SetRow(d, DbDataRow{{int32_t(d), int32_t(d) * 10}, {"row" + std::to_string(d)}});

  type.InsertRows(1, 2);
  EXPECT_EQ(RowsOf(type),
            (std::vector<DbDataRow>{
                {{0, 0}, {"row0"}}, {{0, 0}, {""}}, {{0, 0}, {""}}, {{1, 10}, {"row1"}}, {{2, 20}, {"row2"}}}));
  type.EraseRows(0, 2);
  type.CopyRow(1, 2);
  type.CopyRow(2, 2);  // onto itself: unchanged
  EXPECT_EQ(RowsOf(type), (std::vector<DbDataRow>{{{0, 0}, {""}}, {{2, 20}, {"row2"}}, {{2, 20}, {"row2"}}}));

  // Reshaping keeps the cells that remain and gives new ones zero or empty.
  type.Reshape(1, 2);
  EXPECT_EQ(RowsOf(type), (std::vector<DbDataRow>{{{0}, {"", ""}}, {{2}, {"row2", ""}}, {{2}, {"row2", ""}}}));
  type.ResizeRows(4);
  type.ClearRow(1);
  EXPECT_EQ(RowsOf(type),
            (std::vector<DbDataRow>{{{0}, {"", ""}}, {{0}, {"", ""}}, {{2}, {"row2", ""}}, {{0}, {"", ""}}}));
  EXPECT_EQ(type.NumberCell(3, 0), type.Numbers(3));
  EXPECT_EQ(type.NumberCell(4, 0), nullptr);
  EXPECT_EQ(type.NumberCell(0, 1), nullptr);
  EXPECT_EQ(type.NumberCell(-1, 0), nullptr);

  // Rows without cells still count.
  type.Reshape(0, 0);
  type.ResizeRows(7);
  EXPECT_EQ(type.RowCount(), 7);
}

}  // namespace
