// The transfer command: places a character, or sends the player to another
// place (carried out by the frame update's place transfer), optionally with
// a screen transition.
#include "data/database/database.h"
#include "interpreter/character_operand.h"
#include "interpreter/commands/world_commands.h"
#include "platform/render/graphics.h"
#include "state/game_interpreter.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// Literal values of args[1]. Any other value is an ID whose value names the character.
constexpr int32_t kPlaceEntry = -10001;
constexpr int32_t kPlayer = -2;
constexpr int32_t kThisEvent = -1;

// Kind 2 also marks the transfer's transition. A transition starts only for kinds 1 and 2 and only
// while no window is open and none runs; the screen is captured first when a graph exists.
void StartTransition(int32_t kind) {
  Game_RunState& rs = gGameRunState;
  if (kind == 2) rs.transferTransition = 1;
  if ((kind != 1 && kind != 2) || rs.windowOpen != 0 || rs.transitionRunning != 0) return;
  if (rs.transitionGraph) PlatformCaptureScreen(0, 0, gScreenWidth, gScreenHeight, rs.transitionGraph.get());
  rs.BeginTransition();
}

}  // namespace

// Returns 0 only when a player transfer is already pending or a transition is running; every other
// path, failures included, returns 1.
uint8_t TransferCommand(Game_Interpreter& in) {
  const int32_t who = in.Arg(1);
  const bool hasOptions = in.currentCommand != nullptr && in.currentCommand->args.size() > 5;
  const int32_t options = hasOptions ? in.Arg(5) : 0;
  bool player = who == kPlaceEntry || who == kPlayer;
  bool whoRead = false;
  int32_t v = who;
  if (!player && who != kThisEvent) {
    v = in.ReadValue(who);
    whoRead = true;
    // A read value of -1000 or less ends the command without moving anything.
    if (v <= -1000) return 1;
    player = v == kPlayer;
  }
  if (!player) {
    Game_Character* c = CharacterByNumber(in, v);
    if (c == nullptr) return 1;
    c->SetPosition(in.ReadValue(in.Arg(2)), in.ReadValue(in.Arg(3)), options & 1);
  } else {
    Game_RunState& rs = gGameRunState;
    if (rs.transferPending != 0 || rs.transitionRunning != 0) return 0;
    rs.transferPending = 1;
    int32_t map = 0, x = 0, y = 0;
    // The place entry's map and coordinates come from system database type 7, fields 0 to 2;
    // coordinates are doubled, so field value 5 gives 10.
    if (who == kPlaceEntry) {
      const int32_t e = in.ReadValue(in.Arg(2));
      map = in.ReadValue(gSystemDatabase.GetNumber(7, e, 0));
      x = in.ReadValue(gSystemDatabase.GetNumber(7, e, 1)) * 2;
      y = in.ReadValue(gSystemDatabase.GetNumber(7, e, 2)) * 2;
    } else {
      // A target read through a variable always stays on the current map.
      map = (in.Arg(4) == -1 || whoRead) ? gMap.mapId : in.ReadValue(in.Arg(4));
      x = in.ReadValue(in.Arg(2));
      y = in.ReadValue(in.Arg(3));
      // Without option bit 0 the coordinates are doubled; with it they are used as given.
      if (!(hasOptions && (options & 1) != 0)) {
        x *= 2;
        y *= 2;
      }
    }
    rs.transferTarget = {map, x, y};
    rs.transferValue = gPlayer.direction;
    in.waitFrames = 1;
  }
  if (hasOptions) StartTransition((options >> 4) & 0xF);
  return 1;
}
