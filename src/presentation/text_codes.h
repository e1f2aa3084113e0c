// Internal text codes: the formatting that escapes write into expanded text.
//
// A code is 0x01, a length byte L (the bytes after the 0x01, L included), a
// kind byte and L - 2 argument bytes. Numbers are unsigned base-64 digits
// stored as digit + 14, most significant first; signed quantities carry an
// offset so the stored value is never negative. Kinds 9 (ruby), 23 and 34
// (inline images) are followed by ordinary text that belongs to them.
// UpgradeOldTextCodes and TextCodesToEscapes live with the data floor's text
// functions (data/text/text_code_upgrade.h, data/text/text_code_escapes.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum TextCodeKind : uint8_t {
  TextCodeBackslash = 1,
  TextCodeColor = 2,
  TextCodeFontSize = 3,
  TextCodeLineHeight = 4,
  TextCodeEdgeOn = 5,
  TextCodeEdgeOff = 6,
  TextCodeNarrow = 7,
  TextCodeRuby = 9,
  TextCodeInstantEnd = 11,
  TextCodeSpeed = 12,
  TextCodePause = 14,
  TextCodeWaitKey = 15,
  TextCodeAutoClose = 16,
  TextCodeFont = 17,
  TextCodeLineSpacing = 18,
  TextCodeAlignLeft = 19,
  TextCodeAlignCenter = 20,
  TextCodeAlignRight = 21,
  TextCodeIcon = 22,
  TextCodeImage = 23,
  TextCodeMoveX = 24,
  TextCodeMoveY = 25,
  TextCodeAntiAliasOn = 26,
  TextCodeAntiAliasOff = 27,
  TextCodeSetXOld = 28,
  TextCodeSetX = 29,
  TextCodeSetY = 30,
  TextCodeIconS = 31,
  TextCodeInstantStart = 32,
  TextCodeEdgeColor = 33,
  TextCodeImageS = 34,
  TextCodeEdgeWidth = 35,
  TextCodeShadowColor = 36,
  TextCodeIconSize = 37,
  TextCodeIndentX = 38,
  TextCodeFontSizeAdd = 39,
  TextCodeShadowOn = 40,
  TextCodeShadowOff = 41,
};

inline constexpr char kTextCodeStart = '\x01';
inline constexpr int32_t kTextCodeDigitBase = 14;

// The code of a kind without arguments (0x01, 2, kind).
std::string TextCode(TextCodeKind kind);
// The code of a kind with a number: `value` is the quantity the escape
// names (already clamped by the caller); the offset, digit count and
// closing byte of the kind are applied here. Kinds without a number give
// their bare code.
std::string TextCodeWithValue(TextCodeKind kind, int32_t value);

// The bytes a code starting at `pos` covers (L + 1), never more than the
// bytes left. `pos` must hold a start byte.
size_t TextCodeSpan(std::string_view text, size_t pos);

// Bytes of the UTF-8 character at `pos`, at least 1 and never past the end.
size_t TextCharBytes(std::string_view text, size_t pos);

// The number in `count` base-64 digits from `pos` (each byte - 14, most
// significant first); a digit past the end of the text reads as 0.
int32_t ReadTextCodeDigits(std::string_view text, size_t pos, int32_t count);
