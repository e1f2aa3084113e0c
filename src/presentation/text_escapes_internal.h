// Shared between the escape expander and its value escapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/text_escapes.h"

// A decimal integer as the escapes read it: leading blanks, an optional
// sign, digits up to the first other character (no digits give 0); values
// past the 32-bit range saturate.
int32_t ReadEscapeNumber(std::string_view text, size_t pos);

// Reports the missing "]" of an escape (first line the escape's message,
// second the event location).
void ReportMissingBracket(int32_t token);

// The state of one expansion: its options and whether a second pass is due.
struct EscapeExpansion {
  const TextEscapeOptions& options;
  bool secondPassDue = false;
};

// Replaces the value escape `token` at `pos` in `text` (tokens 10..52 and
// the picture name).
void ExpandValueEscape(EscapeExpansion& expansion, std::string& text, int32_t token, size_t pos);
