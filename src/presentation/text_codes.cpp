#include "presentation/text_codes.h"

#include <algorithm>

#include "platform/text/fonts.h"

namespace {

struct NumberLayout {
  int8_t digits;   // base-64 digits of the value; 0 = the kind has no number
  int32_t offset;  // added before encoding, so that signed values stay >= 0
  bool closing;    // a closing byte 1 follows the digits
};

NumberLayout LayoutOf(TextCodeKind kind) {
  switch (kind) {
    case TextCodeColor:
    case TextCodeSpeed: return {3, 0, true};
    case TextCodeFontSize:
    case TextCodeLineHeight:
    case TextCodeEdgeWidth: return {2, 0, true};
    case TextCodeFont: return {1, 0, true};
    case TextCodeLineSpacing: return {2, 1000, false};
    case TextCodeIcon:
    case TextCodeIconS:
    case TextCodeIconSize: return {3, 0, false};
    case TextCodeMoveX:
    case TextCodeMoveY:
    case TextCodeSetX:
    case TextCodeSetY:
    case TextCodeIndentX:
    case TextCodeFontSizeAdd: return {2, 5000, true};
    case TextCodeEdgeColor:
    case TextCodeShadowColor: return {3, 1, false};
    default: return {0, 0, false};
  }
}

}  // namespace

std::string TextCode(TextCodeKind kind) { return std::string{kTextCodeStart, '\x02', static_cast<char>(kind)}; }

std::string TextCodeWithValue(TextCodeKind kind, int32_t value) {
  if (kind == TextCodeNarrow) {
    // One raw byte n + 120; a carriage return byte would read as a token.
    int32_t byte = std::clamp(value, -120, 135) + 120;
    if (byte == 13) byte = 12;
    return std::string{kTextCodeStart, '\x03', static_cast<char>(kind), static_cast<char>(byte)};
  }
  const NumberLayout layout = LayoutOf(kind);
  if (layout.digits == 0) return TextCode(kind);
  // The leading digit may pass 63; it is kept within one byte.
  int64_t v = int64_t{value} + layout.offset;
  int64_t maxValue = int64_t{255 - kTextCodeDigitBase + 1};
  for (int i = 1; i < layout.digits; ++i) maxValue *= 64;
  v = std::clamp<int64_t>(v, 0, maxValue - 1);
  const int32_t length = 2 + layout.digits + (layout.closing ? 1 : 0);
  std::string code{kTextCodeStart, static_cast<char>(length), static_cast<char>(kind)};
  for (int i = layout.digits - 1; i >= 0; --i) {
    int64_t digit = v;
    for (int k = 0; k < i; ++k) digit /= 64;
    if (i != layout.digits - 1) digit %= 64;
    code += static_cast<char>(digit + kTextCodeDigitBase);
  }
  if (layout.closing) code += '\x01';
  return code;
}

size_t TextCodeSpan(std::string_view text, size_t pos) {
  const size_t left = text.size() - pos;
  if (left < 2) return left;
  const size_t span = static_cast<size_t>(static_cast<uint8_t>(text[pos + 1])) + 1;
  return std::min(span, left);
}

size_t TextCharBytes(std::string_view text, size_t pos) {
  if (static_cast<uint8_t>(text[pos]) < 0x80) return 1;
  // The platform steps a NUL-terminated text: hand it the bytes left (at
  // most one character's worth), so a cut character ends at the text's end.
  char bytes[5] = {};
  const size_t left = std::min<size_t>(4, text.size() - pos);
  std::copy_n(text.data() + pos, left, bytes);
  return std::max<size_t>(1, static_cast<size_t>(PlatformGetCharBytes(65001, bytes)));
}

int32_t ReadTextCodeDigits(std::string_view text, size_t pos, int32_t count) {
  int32_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = pos + static_cast<size_t>(i);
    const int32_t byte = at < text.size() ? static_cast<uint8_t>(text[at]) : kTextCodeDigitBase;
    value = value * 64 + (byte - kTextCodeDigitBase);
  }
  return value;
}
