#include "data/text/text_code_escapes.h"

#include <algorithm>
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
  // Turns the length-2 pair at p into its escape text (true) or removes its
  // two bytes (false), which leaves the kind byte next to the byte before.
  const auto resolvePair = [&out](size_t p) {
    const char* escape = p + 2 < out.size() ? EscapeOfKind(static_cast<uint8_t>(out[p + 2])) : nullptr;
    if (escape != nullptr) {
      out.replace(p, 3, escape);
      return true;
    }
    out.erase(p, 2);
    return false;
  };
  // Every pair first, leftmost first. Escape texts hold no 0x01 byte, so a
  // change can make a new pair only where a removal joined two bytes.
  size_t from = 0;
  for (size_t p; (p = out.find("\x01\x02", from)) != std::string::npos;) {
    resolvePair(p);
    from = p == 0 ? 0 : p - 1;
  }
  // Then, while no pair is left, the first length-5 code goes; only its
  // join can make a new pair (resolved at once, leftwards) or a new code.
  size_t codeFrom = 0;
  for (size_t q; (q = out.find("\x01\x05", codeFrom)) != std::string::npos;) {
    out.erase(q, std::min<size_t>(6, out.size() - q));
    size_t join = q;
    size_t lowest = q;
    while (join > 0 && join < out.size() && out[join - 1] == '\x01' && out[join] == '\x02') {
      lowest = join - 1;
      if (resolvePair(join - 1)) break;
      join = lowest;
    }
    codeFrom = lowest == 0 ? 0 : lowest - 1;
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
