// Seeds of string_operation_fuzz: each in-variable operation on texts with
// Japanese characters, literal-backslash codes, a colour code and a cut code.
#include <string>

#include "registry.h"

namespace {

std::vector<uint8_t> Seed(uint8_t op, uint8_t flags, const std::string& target, const std::string& source) {
  std::vector<uint8_t> seed = {op, flags, static_cast<uint8_t>(target.size())};
  seed.insert(seed.end(), target.begin(), target.end());
  seed.insert(seed.end(), source.begin(), source.end());
  return seed;
}

void Write(const SeedFolder& out) {
  const std::string target =
      "ba\\na\xE3\x81\x82"
      "\x01\x02\x01"
      "x=y\r\nz";
  const std::string source =
      "a\x01\x06\x02\x0E\x0E\x11\x01"
      "\xE3\x81\x84\r\nb\x01\x80";
  for (uint8_t op : {0, 1, 2, 3, 4, 8, 9, 10, 11}) {
    for (uint8_t flags : {0, 1, 3}) {
      out.Write("op" + std::to_string(op) + "_" + std::to_string(flags), Seed(op, flags, target, source));
    }
  }
}

SeedRegistration reg("string_operation_fuzz", Write);

}  // namespace
