#include "data/text_code_escapes.h"

#include <cstdint>

namespace {

// The escape text of a length-2 code's kind; null for a kind that has none.
const char* EscapeOfKind(uint8_t kind) {
  switch (kind) {
    case 1: return "\\";
    case 5: return "\\E";
    case 6: return "\\N";
    case 9: return "\\r[";
    case 11: return "\\<";
    case 14: return "\\.";
    case 15: return "\\!";
    case 16: return "\\^";
    case 19: return "<L>";
    case 20: return "<C>";
    case 21: return "<R>";
    case 23: return "\\img[";
    case 26: return "\\A+";
    case 27: return "\\A-";
    case 32: return "\\>";
    case 34: return "\\imgS[";
    case 40: return "\\sh+";
    case 41: return "\\sh-";
    default: return nullptr;
  }
}

}  // namespace

std::string TextCodesToEscapes(std::string_view text) {
  std::string out(text);
  // Every replacement shortens the text or turns a code into text without
  // a 0x01 byte, so each search resumes where the last change was made:
  // nothing before it can have become a code.
  size_t from = 0;
  for (;;) {
    size_t p = out.find("\x01\x02", from);
    if (p != std::string::npos) {
      const char* escape = p + 2 < out.size() ? EscapeOfKind(static_cast<uint8_t>(out[p + 2])) : nullptr;
      if (escape != nullptr) {
        out.replace(p, 3, escape);
      } else {
        out.erase(p, 2);
      }
      from = p == 0 ? 0 : p - 1;
      continue;
    }
    size_t q = out.find("\x01\x05", 0);
    if (q == std::string::npos) break;
    out.erase(q, q + 6 <= out.size() ? 6 : out.size() - q);
    from = q == 0 ? 0 : q - 1;
  }
  return out;
}

std::string DecodeBackslashCodes(std::string_view text) {
  // Every backslash first becomes a backslash code, then every backslash
  // code (leftmost first) becomes a backslash: two linear passes.
  std::string coded;
  coded.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\') {
      coded += "\x01\x02\x01";
    } else {
      coded += c;
    }
  }
  std::string out;
  out.reserve(coded.size());
  for (size_t i = 0; i < coded.size();) {
    if (coded.compare(i, 3, "\x01\x02\x01") == 0) {
      out += '\\';
      i += 3;
    } else {
      out += coded[i++];
    }
  }
  return out;
}
