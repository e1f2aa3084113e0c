#include "data/text/text_code_upgrade.h"

#include <array>
#include <cstdint>

namespace {

// The length byte of the current head for each old kind; 0 = no old kind.
constexpr std::array<uint8_t, 256> OldKindLengths() {
  std::array<uint8_t, 256> lengths{};
  const uint8_t rows[][2] = {{1, 2},  {2, 6},  {17, 4}, {3, 5},  {4, 5},  {5, 2},  {6, 2},  {7, 3},  {9, 2},  {32, 2},
                             {11, 2}, {12, 6}, {14, 2}, {15, 2}, {16, 2}, {18, 4}, {19, 2}, {20, 2}, {21, 2}, {22, 5},
                             {23, 2}, {24, 5}, {25, 5}, {26, 2}, {27, 2}, {29, 5}, {30, 5}, {31, 5}};
  for (const auto& row : rows) lengths[row[0]] = row[1];
  return lengths;
}

constexpr std::array<uint8_t, 256> kOldKindLengths = OldKindLengths();

}  // namespace

std::string UpgradeOldTextCodes(std::string text) {
  if (text.find('\x01') == std::string::npos) return text;
  std::string result;
  result.reserve(text.size() + text.size() / 4);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\x01' && i + 1 < text.size()) {
      const uint8_t kind = static_cast<uint8_t>(text[i + 1]);
      const uint8_t length = kOldKindLengths[kind];
      if (length != 0) {
        // The head grows by its length byte; the code's argument bytes (up
        // to the code's end, length + 1 bytes from its start) are copied as
        // they stand, never taken for start bytes.
        result += '\x01';
        result += static_cast<char>(length);
        result += static_cast<char>(kind);
        const size_t argumentsEnd = i + static_cast<size_t>(length);
        size_t from = i + 2;
        while (from < argumentsEnd && from < text.size()) result += text[from++];
        i = from;
        continue;
      }
    }
    result += text[i++];
  }
  return result;
}
