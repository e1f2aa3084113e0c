/*
 * Holds one installed expander, which starts as a pass-through that returns the text unchanged,
 * and sends every expansion through it.
 */
#include "world/text_escapes.h"

namespace {

std::string Unchanged(const TextEscapeOptions&, const std::string& text) { return text; }

TextEscapeExpander gExpander = Unchanged;

}  // namespace

void SetTextEscapeExpander(TextEscapeExpander expander) { gExpander = expander ? expander : Unchanged; }

std::string ExpandTextEscapes(const TextEscapeOptions& options, const std::string& text) {
  return gExpander(options, text);
}
