/*
 * TextCodesToEscapes scans for the \x01 mark and its length byte. Depending on the kind byte, a
 * code becomes a readable escape such as "\\E" or "<R>", becomes a bare byte, is kept raw (colour)
 * or is dropped along with its arguments (icon). A mark and length with nothing after them vanish,
 * both at the end of the text and before a NUL.
 */
#include "data/text/text_code_escapes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCodeEscapesTest, CodesBecomeEscapesOrVanish) {
  // The length bytes count from themselves: 6 covers the length byte plus five more for the colour
  // code, and 5 does the same for the icon.
  const std::string colour("\x01\x06\x02\x0E\x0E\x11\x01", 7);  // colour 3
  const std::string icon("\x01\x05\x16\x0E\x0E\x13", 6);        // icon 5
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"plain text", "Picture\\a.png", "Picture\\a.png"},
      {"backslash code",
       std::string("Picture\x01\x02\x01"
                   "a.png"),
       "Picture\\a.png"},
      {"alignment",
       std::string("\x01\x02\x15"
                   "x"),
       "<R>x"},
      {"several kinds", std::string("\x01\x02\x05\x01\x02\x13\x01\x02\x29"), "\\E<L>\\sh-"},
      {"colour kept, icon dropped", "a" + colour + "b" + icon + "c", "a" + colour + "bc"},
      {"pair at the end", std::string("ab\x01\x02"), "ab"},
      {"pair before NUL", std::string("ab\x01\x02\0c", 6), std::string("ab\0c", 4)},
      {"kind without escape",
       std::string("a\x01\x02\x08"
                   "b"),
       "a\x08"
       "b"},
      {"icon cut by the end", std::string("a\x01\x05\x16"), "a"},
      {"code made by a removal", std::string("\x01\x01\x02\x02\x05"), "\\E"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextCodesToEscapes(c.text), c.expected) << c.name;
}

}  // namespace
