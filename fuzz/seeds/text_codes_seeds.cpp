// Seeds of text_codes_fuzz: texts with every kind of escape, nested value
// escapes, Database escapes, text codes old and new, and cut endings.
#include <string>

#include "registry.h"

namespace {

std::vector<uint8_t> Seed(uint8_t flags, const std::string& text) {
  std::vector<uint8_t> seed = {flags};
  seed.insert(seed.end(), text.begin(), text.end());
  return seed;
}

// A literal's bytes, NULs and all, without its terminator.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

void Write(const SeedFolder& out) {
  const std::string texts[] = {
      "A\\c[2]B\\v[\\v[3]]x\\\\y C:\\Data\\a end\\",
      "@12\r\n\\font[7]\\sp[0]\\wE[0]\\c[3",
      "\\udb[1:2:3]\\cdb[0:1]\\sdb[2] then: \\s[1]\\self[3]\\cself[7]\\sys[0]\\sysS[26]\\pic[4]",
      "<L>\\r[\xE6\xBC\xA2,\xE3\x81\x8B\xE3\x82\x93]\\img[<CUT/X0-8/Y0-8>a.png]\\imgS[b]\\i[3]\\iS[4]",
      "\\E\\N\\>\\<\\.\\!\\^\\A+\\A-\\sh+\\sh-\\mx[-9]\\my[9]\\ax[1]\\ay[2]\\bx[3]\\f+[4]\\isize[50]",
      Bytes("\x01\x06\x02\x0E\x0E\x11\x01"
            "a\x01\x02\x05\x01\x05\x16\x0E\x0E\x13\x01"),
      Bytes("\x01\x02\x14\x0E\x0E\x01\x01\x08"),
  };
  int n = 0;
  for (const std::string& text : texts) {
    for (uint8_t flags : {0, 1, 6})
      out.Write("text" + std::to_string(n) + "_" + std::to_string(flags), Seed(flags, text));
    ++n;
  }
}

SeedRegistration reg("text_codes_fuzz", Write);

}  // namespace
