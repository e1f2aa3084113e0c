#include "interpreter/event_text.h"

#include "interpreter/game_interpreter.h"
#include "world/text_escapes.h"

std::string ExpandForEvent(const Game_Interpreter& in, const std::string& text) {
  TextEscapeOptions options;
  options.commonEvent = in.commonEvent;
  options.mapId = in.mapId;
  options.mapEvent = in.mapEvent;
  return ExpandTextEscapes(options, text);
}
