// Finding the escapes of an event text: a backslash with a short name (most
// with a number or reference in square brackets), the alignment tags "<L>",
// "<C>", "<R>", and carriage returns. Names are case-sensitive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum EscapeToken : int32_t {
  EscapeBackslashPair = 1,  // two backslashes
  EscapeLoneBackslash = 2,  // a backslash that starts no escape
  EscapeVariable = 10,      // \v[n]; 11..19 \v1[n] .. \v9[n]
  EscapeSpareVariableLast = 19,
  EscapeStringVariable = 20,  // \s[n]
  EscapeSelf = 30,
  EscapeCommonSelf = 31,
  EscapeSystemVariable = 40,
  EscapeSystemString = 41,
  EscapeUserDb = 50,
  EscapeVariableDb = 51,
  EscapeSystemDb = 52,
  EscapeCarriageReturn = 100,
  EscapeColor = 101,
  EscapeFont = 102,
  EscapeFontSize = 103,
  EscapeLineHeight = 104,
  EscapeEdgeOn = 105,
  EscapeEdgeOff = 106,
  EscapeNarrow = 107,
  EscapeRuby = 108,
  EscapeInstantStart = 112,
  EscapeInstantEnd = 113,
  EscapeSpeed = 114,
  EscapePause = 116,
  EscapeWaitKey = 117,
  EscapeAutoClose = 120,
  EscapeLineSpacing = 122,
  EscapeAlignLeft = 123,
  EscapeAlignCenter = 124,
  EscapeAlignRight = 125,
  EscapeIcon = 126,
  EscapeImage = 127,
  EscapeMoveX = 130,
  EscapeMoveY = 131,
  EscapeAntiAliasOn = 132,
  EscapeAntiAliasOff = 133,
  EscapeSetX = 135,
  EscapeSetY = 136,
  EscapeIconS = 137,
  EscapeEdgeColor = 141,
  EscapeImageS = 142,
  EscapeEdgeWidth = 143,
  EscapeShadowColor = 144,
  EscapeIconSize = 145,
  EscapeIndentX = 146,
  EscapeFontSizeAdd = 147,
  EscapeShadowOn = 148,
  EscapeShadowOff = 149,
  EscapePicture = 150,
};

// Value escapes are found in every scan; the rest (format escapes, \pic,
// backslashes, alignment tags, carriage returns) only when not values-only.
inline bool IsValueEscapeToken(int32_t token) { return token >= EscapeVariable && token <= EscapeSystemDb; }

// The escape's characters through its "[" (or all of them, for escapes
// without brackets), as typed after the backslash; empty for tokens 1, 2,
// 100 and the alignment tags.
std::string_view EscapeTokenName(int32_t token);

// Appends one token and its byte position (the backslash, the "<" or the
// carriage return) per recognised escape, in text order. Text codes are
// stepped over whole; other characters by their UTF-8 length. Escapes
// nested in another's brackets are found too.
void ScanTextEscapes(std::string_view text, std::vector<int32_t>& tokens, std::vector<size_t>& positions,
                     uint8_t valuesOnly);
