// Expansion of the escapes in event texts: value escapes become the text of
// a variable, string, Database cell or name, or picture name; format
// escapes become internal text codes (presentation/text_codes.h); carriage
// returns are dropped. Errors in escapes are reported and expansion goes on.
//
// Main thread only: the expansion reads and writes game state (variables,
// Databases, the variable store's map override) without a lock. A worker
// thread hands its raw text back to the main thread, which expands it.
#pragma once

#include <cstdint>
#include <string>

// The options of one expansion. The calling event's location names whose
// self variables the value escapes read (-1 = none) and is what errors
// report; with valuesOnly only the value escapes are expanded; with wrap
// the prefix and suffix (when given) go around the text; with atPrefix a
// leading "@<number>" line is cut off and its number stored into system
// variable 0.
struct TextEscapeOptions {
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t mapId = 0;
  uint8_t valuesOnly = 0;
  uint8_t wrap = 0;
  const std::string* prefix = nullptr;
  const std::string* suffix = nullptr;
  uint8_t atPrefix = 0;
};

std::string ExpandTextEscapes(const TextEscapeOptions& options, std::string text);
