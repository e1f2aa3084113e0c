/*
 * Base64Encode uses the standard alphabet with '=' padding and never breaks lines; a null pointer
 * gives "". UrlEncode writes uppercase %XX and turns space into '+'. It keeps letters, digits,
 * "*.-_", '&' and '=' and encodes the other bytes tested, including '/', '?' and '~'.
 */
#include "data/text/text_encoders.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64EncodeTest, StandardAlphabetAndPadding) {
  struct Case {
    std::string bytes;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\x00", 3), "+/8A"},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.bytes), c.encoded) << c.encoded;
  EXPECT_EQ(Base64Encode(nullptr, 3), "");
  // Long input stays on one line.
  EXPECT_EQ(Base64Encode(std::string(300, 'x')).find('\n'), std::string::npos);
}

TEST(UrlEncodeTest, KeepsQuerySeparators) {
  EXPECT_EQ(UrlEncode("a b&c=d/\xC3\xA9"), "a+b&c=d%2F%C3%A9");
  EXPECT_EQ(UrlEncode("AZaz09*.-_"), "AZaz09*.-_");
  EXPECT_EQ(UrlEncode("?#%+~\x7F"), "%3F%23%25%2B%7E%7F");
  EXPECT_EQ(UrlEncode(std::string("\0", 1)), "%00");
}

}  // namespace
