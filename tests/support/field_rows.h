// A table of record fields against their expected values, for tests that
// check a record's defaults or the fields an operation leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct FieldRow {
  const char* name;
  int64_t actual;
  int64_t expected;
};

inline void ExpectRows(const std::vector<FieldRow>& rows) {
  for (const FieldRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.name;
}
