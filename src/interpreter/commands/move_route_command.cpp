// The move-route command: gives a character a forced move route, which runs
// in place of its own route until it ends.
#include "data/game_data/game_basic_data.h"
#include "interpreter/character_operand.h"
#include "interpreter/commands/world_commands.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "world/game_character.h"

namespace {

constexpr uint8_t kWaitForRoute = 0x04;

// The route's operands read in the context of the moved character: its
// self variables are the ones the route names.
MoveRoute ResolvedRoute(Game_Interpreter& in, const MoveRoute& source, int32_t characterId) {
  MoveRoute route = source;
  if (gDataVersion < 230) return route;
  const int32_t mapEvent = in.mapEvent;
  in.mapEvent = characterId;
  for (MoveRouteStep& step : route.steps) {
    const bool assignment = step.code == 28 || step.code == 55;
    for (size_t i = 0; i < step.args.size(); ++i) {
      if (assignment && i == 0) continue;
      step.args[i] = in.ReadValue(step.args[i]);
      if (assignment) step.args[i] = in.ReadValue(step.args[i]);
    }
  }
  in.mapEvent = mapEvent;
  return route;
}

}  // namespace

uint8_t MoveRouteCommand(Game_Interpreter& in) {
  Game_Character* c = CharacterByNumber(in, in.Arg(1));
  if (c == nullptr || in.currentCommand == nullptr) return 1;
  if (c->id >= 0) c->RefreshPage(1);
  static const MoveRoute kNoRoute;
  const MoveRoute& given = in.currentCommand->moveRoutes.empty() ? kNoRoute : in.currentCommand->moveRoutes.front();
  if ((given.options[5] & kWaitForRoute) != 0) in.moveRouteWait = in.Arg(1);
  MoveRoute route = ResolvedRoute(in, given, c->id);
  if (c->savedRoute.steps.empty()) {
    c->savedRoute = c->route;
    c->savedRouteIndex = c->routeIndex;
  }
  c->route = std::move(route);
  c->forcedRoute = 1;
  c->routeIndex = 0;
  c->directionBeforeEvent = 0;
  c->waitFrames = 0;
  c->CheckMoveRoute();
  c->UpdateMoveRoute();
  if (gGameSystem.moveRouteOption != 0) c->UpdateMoveRoute();
  return 1;
}
