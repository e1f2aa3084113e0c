// Small text functions shared across the program: internal text codes
// (0x01, length byte L, kind, arguments: L + 1 bytes in all) skipped or
// stripped, decimal text, replacement, UTF-8 checks and display widths.
// None of them ever reads past the end of its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The position of `needle` in `text` at or after `start`, or -1. Needles of
// 1 to 3 bytes are never found inside an internal text code (unless the
// needle itself begins with 0x01, which then finds the codes); longer needles
// are searched plainly. An empty needle gives -1.
int32_t FindSkippingEscapes(std::string_view text, std::string_view needle, int32_t start);

// The text without its internal text codes: a literal-backslash code (kind 1)
// becomes "\", a ruby code (kind 9) keeps its base text, image codes (kinds 23
// and 34) vanish with their bracket text, other codes vanish.
std::string StripEscapes(std::string_view text);

// The decimal text of `value`, in one of ten rotating buffers of this thread:
// a result stays intact through the next nine calls.
const char* IntToText(int32_t value);

// The C library's decimal conversion: leading blanks, a sign, the digits up
// to the first other byte; 0 when there are none. Values beyond 32 bits give
// the nearest limit.
int32_t LeadingDecimalInteger(std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right; replaced text is
// never searched again. An empty `from` leaves the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The byte structure of UTF-8 (lead bytes and their continuation bytes);
// overlong forms pass. Null is false, the empty text true.
bool IsValidUtf8(const char* text);

// The display width: printable ASCII 1, other characters 2, half-width forms
// U+FF66..U+FFDF 1, control and stray bytes 0.
int32_t TextDisplayWidth(std::string_view text);

// The text cut to `maxWidth` (CR and LF 0, U+FF61..U+FF9F 1, other 1-byte
// values 1, other characters 2); with appendDots, ".." is added when the
// text was cut.
std::string TruncateToDisplayWidth(std::string_view text, uint32_t maxWidth, bool appendDots);

// Puts the text on the system clipboard.
void CopyTextToClipboard(std::string_view text);
