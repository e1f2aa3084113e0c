/*
 * Builds escape-expansion options from the interpreter's common event, map id and map event, so
 * both expanders resolve escapes against the running event; the values-only variant sets one extra
 * flag on the same options.
 */
#include "interpreter/event_text.h"

#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"

namespace {

TextEscapeOptions EventOptions(const Game_Interpreter& in) {
  TextEscapeOptions options;
  options.commonEvent = in.commonEvent;
  options.mapId = in.mapId;
  options.mapEvent = in.mapEvent;
  return options;
}

}  // namespace

std::string ExpandForEvent(const Game_Interpreter& in, const std::string& text) {
  return ExpandTextEscapes(EventOptions(in), text);
}

std::string ExpandValuesForEvent(const Game_Interpreter& in, const std::string& text) {
  TextEscapeOptions options = EventOptions(in);
  options.valuesOnly = 1;
  return ExpandTextEscapes(options, text);
}
