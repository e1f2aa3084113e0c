// Expansion of the escapes in event texts (values of variables, internal
// text codes). The text subsystem provides the real expander and installs
// it at start-up; until then texts pass unchanged. Tests install their own.
#pragma once

#include <cstdint>
#include <string>

// The options of one expansion. The calling event's context names whose
// self variables the value escapes read; scanOption 1 keeps the format
// escapes as written; with prefixFlag not 0 the prefix and suffix (when
// given) go around the text; with atPrefix a leading "@<digits>" line is
// cut off and its number stored into system variable 9,000,000.
struct TextEscapeOptions {
  int32_t commonEvent = -1;
  int32_t mapId = 0;
  int32_t mapEvent = -1;
  int32_t scanOption = 0;
  int32_t prefixFlag = 0;
  const std::string* prefix = nullptr;
  const std::string* suffix = nullptr;
  uint8_t atPrefix = 0;
};

using TextEscapeExpander = std::string (*)(const TextEscapeOptions& options, const std::string& text);
// nullptr restores the placeholder (the text unchanged).
void SetTextEscapeExpander(TextEscapeExpander expander);

std::string ExpandTextEscapes(const TextEscapeOptions& options, const std::string& text);
