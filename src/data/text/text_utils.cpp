/*
 * Code-aware search and stripping both step over an internal code with CodeSpan, which turns its
 * signed length byte into a byte count. The width functions sort UTF-8 lead bytes into character
 * sizes and widths. IntToText hands out thread-local rotating buffers. The remaining functions are
 * plain conversions with clamped or bounded results.
 */
#include "data/text/text_utils.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/window/window.h"

namespace {

constexpr char kCodeMark = '\x01';

// How far an internal text code reaches from its 0x01 at `p`: L + 1 bytes by
// its length byte (read signed); a length that would not move the scan on
// counts as the 0x01 alone.
size_t CodeSpan(std::string_view text, size_t p) {
  // With no length byte left, the span is the rest of the text.
  if (p + 1 >= text.size()) return text.size() - p;
  int32_t length = static_cast<int8_t>(text[p + 1]);
  // A length byte of 2 spans 3 bytes; 0 or a negative byte such as 0xFF (-1) spans only the 0x01.
  // The span may reach past the end, so callers bound it.
  return length + 1 >= 1 ? static_cast<size_t>(length + 1) : 1;
}

}  // namespace

int32_t FindSkippingEscapes(std::string_view text, std::string_view needle, int32_t start) {
  if (needle.empty()) return -1;
  size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  if (from > text.size()) return -1;
  // Longer needles skip no codes, so they can match inside one.
  if (needle.size() > 3) {
    size_t at = text.find(needle, from);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
  }
  // A needle starting with 0x01 turns skipping off so that codes themselves can match.
  const bool findCodes = needle[0] == kCodeMark;
  size_t p = from;
  while (p + needle.size() <= text.size()) {
    // A code cut by the end can give p beyond the size; the loop test then ends the search.
    if (text[p] == kCodeMark && !findCodes) {
      p += CodeSpan(text, p);
      continue;
    }
    if (text.compare(p, needle.size(), needle) == 0) return static_cast<int32_t>(p);
    ++p;
  }
  return -1;
}

std::string StripEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] != kCodeMark) {
      out.push_back(text[p++]);
      continue;
    }
    // A code cut by the end of the text ends the text.
    if (p + 2 >= text.size()) break;
    const auto kind = static_cast<unsigned char>(text[p + 2]);
    const size_t after = std::min(text.size(), p + CodeSpan(text, p));
    // Exactly three bytes are skipped, whatever the length byte says.
    if (kind == 1) {
      out.push_back('\\');
      p += 3;
    } else if (kind == 9) {
      size_t comma = text.find(',', after);
      if (comma == std::string_view::npos) {
        out.append(text.substr(after));
        break;
      }
      out.append(text.substr(after, comma - after));
      size_t close = text.find(']', comma);
      p = close == std::string_view::npos ? text.size() : close + 1;
    } else if (kind == 23 || kind == 34) {
      size_t close = text.find(']', after);
      p = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      p = after;
    }
  }
  return out;
}

const char* IntToText(int32_t value) {
  thread_local std::array<std::array<char, 256>, 10> buffers{};
  thread_local int32_t slot = 0;
  // The slot moves before writing, so the returned buffer is untouched until ten more calls wrap
  // back to it.
  slot = (slot + 1) % 10;
  std::snprintf(buffers[slot].data(), buffers[slot].size(), "%d", value);
  return buffers[slot].data();
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  if (from.empty()) return out;
  size_t position = 0;
  while ((position = out.find(from, position)) != std::string::npos) {
    out.replace(position, from.size(), to);
    // Searching resumes after the inserted text, so a `to` that contains `from` cannot loop; "a"
    // to "aa" on "aa" gives "aaaa".
    position += to.size();
  }
  return out;
}

bool IsValidUtf8(const char* text) {
  if (!text) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned lead = *p;
    int follow;
    // Stray continuation bytes (0x80..0xBF) and leads 0xF8..0xFF fail here.
    if (lead < 0x80)
      follow = 0;
    else if ((lead & 0xE0) == 0xC0)
      follow = 1;
    else if ((lead & 0xF0) == 0xE0)
      follow = 2;
    else if ((lead & 0xF8) == 0xF0)
      follow = 3;
    else
      return false;
    ++p;
    // The terminating NUL fails the continuation test, so reading stops at it.
    for (int i = 0; i < follow; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return false;  // a NUL fails here too
    }
  }
  return true;
}

int32_t TextDisplayWidth(std::string_view text) {
  // Only the part before the first NUL is measured.
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  int32_t width = 0;
  size_t p = 0;
  while (p < text.size()) {
    const auto lead = static_cast<unsigned char>(text[p]);
    size_t bytes;
    int32_t w;
    // Any other lead, including controls, 0x7F, 0x80..0xC1 and 0xF5 and above, counts 0 and
    // advances one byte.
    if (lead >= 0x20 && lead <= 0x7E) {
      bytes = 1;
      w = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      bytes = 2;
      w = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      bytes = 3;
      w = 2;
      // Leads 0xEF 0xBD 0xA6 through 0xEF 0xBF 0x9F cover U+FF66..U+FFDF.
      if (lead == 0xEF && p + 2 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[p + 1]);
        const auto b2 = static_cast<unsigned char>(text[p + 2]);
        if ((b1 == 0xBD && b2 >= 0xA6 && b2 <= 0xBF) || (b1 == 0xBE && b2 >= 0x80 && b2 <= 0xBF) ||
            (b1 == 0xBF && b2 >= 0x80 && b2 <= 0x9F))
          w = 1;
      }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      bytes = 4;
      w = 2;
    } else {
      bytes = 1;
      w = 0;
    }
    width += w;
    // A sequence cut by the end still adds its width; p may pass the size, which ends the loop.
    p += bytes;
  }
  return width;
}

std::string TruncateToDisplayWidth(std::string_view text, uint32_t maxWidth, bool appendDots) {
  std::string out;
  // A 64-bit sum cannot wrap while each step adds at most 2.
  uint64_t width = 0;
  size_t p = 0;
  while (width < maxWidth && p < text.size()) {
    const auto lead = static_cast<unsigned char>(text[p]);
    size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    uint32_t w;
    if (lead == '\r' || (bytes == 1 && lead == '\n')) {
      w = 0;
    } else if (bytes == 1) {
      w = 1;
    } else if (bytes == 3 && lead == 0xEF && p + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[p + 1]);
      const auto b2 = static_cast<unsigned char>(text[p + 2]);
      bool halfWidth = (b1 == 0xBD && b2 >= 0xA1 && b2 <= 0xBF) || (b1 == 0xBE && b2 >= 0x80 && b2 <= 0x9F);
      w = halfWidth ? 1 : 2;
    } else {
      w = 2;
    }
    width += w;
    size_t available = std::min(bytes, text.size() - p);
    // A character that would cross maxWidth is left out but still passed over. "abcd" with
    // maxWidth 2 gives "ab", then ".." because bytes remain.
    if (width <= maxWidth) out.append(text.substr(p, available));
    p += available;
  }
  if (appendDots && p < text.size()) out += "..";
  return out;
}

int32_t LeadingDecimalInteger(std::string_view text) {
  size_t at = 0;
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (at < text.size() && blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  // Clamping at 2^32 keeps the product from overflowing int64; "99999999999" clamps to INT32_MAX
  // and "-5000000000" to INT32_MIN.
  constexpr int64_t kCap = int64_t{1} << 32;  // beyond either limit; digits past it change nothing
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > kCap) value = kCap;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void CopyTextToClipboard(std::string_view text) { PlatformSetClipboardText(text); }
