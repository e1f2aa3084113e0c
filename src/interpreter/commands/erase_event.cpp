// The erase-event command: erases a map event for the rest of the map
// visit, at once or fading out.
#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/game_data/map_file.h"
#include "interpreter/commands/world_commands.h"
#include "interpreter/event_end.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "world/game_map.h"

namespace {

constexpr const char* kCommonEventErase =
    "【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。";

Game_Event* EventById(int32_t id) {
  const int32_t index = FindMapEventIndex(gMap.mapData, id);
  if (index < 0 || static_cast<size_t>(index) >= gMap.events.size()) return nullptr;
  return &gMap.events[static_cast<size_t>(index)];
}

void Erase(Game_Interpreter& in, Game_Event& e) {
  const int32_t fade = std::max(0, in.ReadValue(in.Arg(2)));
  e.eraseStartOpacity = e.opacity;
  e.eraseFrames = e.eraseRemaining = fade;
  if (fade == 0) e.opacity = 0;
}

}  // namespace

uint8_t EraseEventCommand(Game_Interpreter& in) {
  if (in.Arg(1) <= -1) {
    if (in.mapEvent == -1) {
      // Refused: reported once, then passed, so that the report does not
      // repeat every frame.
      if (in.commonEvent != -1) ReportError(1, GetMessageText(kCommonEventErase), ErrorLocationText(), "");
      in.line += 1;
      return 0;
    }
    if (in.mapId != gMap.mapId) {
      FinishEvent(in);
      return 0;
    }
    if (Game_Event* e = EventById(in.mapEvent)) Erase(in, *e);
    FinishEvent(in);
    if (in.isMainInterpreter != 0 && in.callDepth == 0 && &in == &gGameSystem.mainInterpreter) StartNextEvent(in);
    return 0;
  }
  const int32_t n = in.ReadValue(in.Arg(1));
  if (Game_Event* e = EventById(n)) Erase(in, *e);
  in.line += 1;
  return 0;
}
