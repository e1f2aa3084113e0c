/*
 * UpgradeOldTextCodes converts old codes, a \x01 mark followed by a kind, by inserting a length
 * byte after the mark. That byte counts itself, the kind and the kind's arguments, and the
 * argument bytes are skipped so they never start another code. Kinds with no old meaning, and a
 * mark at the very end, are left unchanged.
 */
#include "data/text/text_code_upgrade.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the text from ints, so bytes such as 1 or 134 can be written without escape sequences.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

// Traced example: old colour kind 2 has four argument bytes, so it gains length 6 (the length
// byte, the kind and 20, 21, 22, 1). A code cut short, like kind 12 here, still gets its full
// length 6.
TEST(UpgradeOldTextCodesTest, OldHeadsGainTheirLengthAndArgumentsStayBehindThem) {
  const struct {
    const char* what;
    std::string old;
    std::string current;
  } cases[] = {
      {"no codes", "plain text", "plain text"},
      {"colour with its arguments", Bytes({'A', 1, 2, 20, 21, 22, 1, 'B'}), Bytes({'A', 1, 6, 2, 20, 21, 22, 1, 'B'})},
      {"backslash, no arguments", Bytes({'x', 1, 1, 'y'}), Bytes({'x', 1, 2, 1, 'y'})},
      {"no old kind: left alone", Bytes({1, 8, 'z'}), Bytes({1, 8, 'z'})},
      {"start byte at the end", Bytes({'a', 1}), Bytes({'a', 1})},
      // The argument bytes of an icon code (old kind 22) are 1 and 2 here;
      // they are never taken for the start of another code.
      {"arguments that look like a code", Bytes({1, 22, 1, 2, 14, 1, 5}), Bytes({1, 5, 22, 1, 2, 14, 1, 2, 5})},
      {"codes back to back", Bytes({1, 5, 1, 32, 1, 7, 134}), Bytes({1, 2, 5, 1, 2, 32, 1, 3, 7, 134})},
      {"cut inside its arguments", Bytes({1, 12, 20, 21}), Bytes({1, 6, 12, 20, 21})},
  };
  for (const auto& c : cases) EXPECT_EQ(UpgradeOldTextCodes(c.old), c.current) << c.what;
}

}  // namespace
