// Move routes: the two runners of a character's route (with plain steps,
// and as autonomous movement) and the check of a newly installed route.
#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/random_source.h"
#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"

namespace {

constexpr const char* kCommonSelfInRoute = "[動作指定]ではコモンセルフ変数を利用できません。";
constexpr const char* kSelfOnParty = "[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。";
constexpr const char* kFollowerSpeed =
    "[動作指定]ﾃｽﾄ専用ｴﾗｰ(初回のみ): 隊列ON時に仲間に対して「移動速度の設定」はできません(主人公の速度が使われます)。";

// Makes the follower-speed report one-shot for the run; nothing here sets it back.
bool gFollowerSpeedReportPending = true;

// These are bits of route.options[5]. kRepeat restarts the route at its end; kSkip advances past a
// movement step whether or not it moved.
constexpr uint8_t kRepeat = 1;
constexpr uint8_t kSkip = 2;

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

void Report(const char* japanese) { ReportError(0, GetMessageText(japanese), ErrorLocationText(), ""); }

// What differs between the two runners: the one-step move they take, and
// whether a common-event self variable is reported where a step uses one.
struct RouteSteps {
  Game_Character::StepFunction step;
  bool reportCommonSelf;
};
constexpr RouteSteps kPlainSteps{&Game_Character::MoveInDirection, false};
constexpr RouteSteps kAutonomousSteps{&Game_Character::AutonomousStep, true};

// The arguments of a step rewritten to this character's own slots.
void RewriteArguments(const Game_Character& c, MoveRouteStep& step, bool reportCommonSelf) {
  const bool party = c.isPlayer != 0 || c.isFollower != 0;
  for (int32_t& a : step.args) {
    if (InRange(a, 1100000, 1199999)) {
      a = party ? 0 : 1000000 + 10 * c.id + a % 10;
    } else if (InRange(a, 9190000, 9199999)) {
      a = 9100000 + 10 * c.id + a % 10;
    } else if (InRange(a, 1600000, 1699999)) {
      if (reportCommonSelf) Report(kCommonSelfInRoute);
      a = 0;
    }
  }
}

// A missing argument reads as 0; Value reads the variable that the argument names.
int32_t Arg(const MoveRouteStep& step, size_t i) { return i < step.args.size() ? step.args[i] : 0; }
int32_t Value(const MoveRouteStep& step, size_t i) { return GetVariable(Arg(step, i)); }

// The diagonal facings of codes 12..15.
int32_t DiagonalFacing(const Game_Character& c, int32_t code) {
  static constexpr int32_t kEight[4] = {1, 3, 7, 9};
  static constexpr int32_t kHorizontal[4] = {4, 6, 4, 6};
  static constexpr int32_t kVertical[4] = {2, 2, 8, 8};
  const int32_t k = code - 12;
  if (c.eightDirectionChips != 0) return kEight[k];
  return c.direction == 10 - kHorizontal[k] ? kHorizontal[k] : kVertical[k];
}

// Resets stopCounter only when the facing actually changes.
void Face(Game_Character& c, int32_t d) {
  if (c.directionFixed != 0 || c.direction == d) return;
  c.direction = static_cast<int16_t>(d);
  c.stopCounter = 0;
}

enum class Timing { Continues, Ends, Movement };

// Settings continue within the frame and turns end it. Movement codes (up to 7, 16 to 21, 53 and
// 54) go through ApplyMovement.
Timing TimingOf(int32_t code) {
  if (code <= 7 || (code >= 16 && code <= 21) || code == 53 || code == 54) return Timing::Movement;
  if ((code >= 8 && code <= 15) || (code >= 22 && code <= 27)) return Timing::Ends;
  return Timing::Continues;
}

// Codes 29 to 31 clamp the literal argument, while 44 to 47 and 58 use the value of the named
// variable. Unlisted codes do nothing, and the route still moves on.
void ApplySetting(Game_Character& c, const MoveRouteStep& step) {
  switch (step.code) {
    case 28:
      SetVariable(Arg(step, 0), Value(step, 1));
      gMap.refreshEventsRequest = 1;
      break;
    case 29: c.moveSpeed = static_cast<int16_t>(std::clamp(Arg(step, 0), 0, 6)); break;
    case 30: c.moveFrequency = static_cast<int16_t>(std::clamp(Arg(step, 0), -32768, 32767)); break;
    case 31: c.animationSpeed = static_cast<int16_t>(std::clamp(Arg(step, 0), 0, 6)); break;
    case 32: c.stepAnimation = 1; break;
    case 33: c.stepAnimation = 0; break;
    case 34: c.walkAnimation = 1; break;
    case 35: c.walkAnimation = 0; break;
    case 36: c.directionFixed = 1; break;
    case 37: c.directionFixed = 0; break;
    case 38: c.passThrough = 1; break;
    case 39: c.passThrough = 0; break;
    case 40: c.drawOnTop = 1; break;
    case 41: c.drawOnTop = 0; break;
    case 44: c.SetGraphic(gSystemDatabase.GetString(8, Value(step, 0), 0)); break;
    case 45: c.opacity = static_cast<int16_t>(std::clamp(Value(step, 0), 0, 255)); break;
    case 46: PlaySound(2, Value(step, 0), 1, 0, -1); break;
    case 47: c.waitFrames = Value(step, 0); break;
    case 48: c.moveUnit = 1; break;
    case 49: c.moveUnit = 2; break;
    case 50:
    case 51:
    case 52:
    case 56:
    case 57: {
      // Codes 50 to 52 give patterns 0 to 2, and 56 and 57 give 3 and 4. The shown pattern changes
      // at once only from data version 306.
      const int16_t p = step.code <= 52 ? static_cast<int16_t>(step.code - 50) : static_cast<int16_t>(step.code - 53);
      c.basePattern = p;
      if (gDataVersion >= 306) c.pattern = p;
      break;
    }
    case 55:
      // Adds the value of the variable named by the second argument to the variable named by the
      // first, and asks for an event refresh as code 28 does.
      SetVariable(Arg(step, 0), GetVariable(Arg(step, 0)) + Value(step, 1));
      gMap.refreshEventsRequest = 1;
      break;
    case 58: c.height = Value(step, 0); break;
    default: break;
  }
}

void ApplyTurn(Game_Character& c, int32_t code) {
  switch (code) {
    case 8: Face(c, 2); break;
    case 9: Face(c, 4); break;
    case 10: Face(c, 6); break;
    case 11: Face(c, 8); break;
    case 12:
    case 13:
    case 14:
    case 15: Face(c, DiagonalFacing(c, code)); break;
    case 22: c.TurnRight(); break;
    case 23: c.TurnLeft(); break;
    case 24:
      if ((NextRandom(0) & 1) == 0) {
        c.TurnRight();
      } else {
        c.TurnLeft();
      }
      break;
    case 25: {
      static constexpr int32_t kStraight[4] = {8, 6, 4, 2};
      const int32_t setting = gGameBasicData.MovementDirections();
      if (setting == 8) {
        // In eight directions, r 0 to 3 picks a straight facing and r 4 to 7 the diagonal facing
        // of codes 12 to 15.
        const int32_t r = NextRandom(0) & 7;
        Face(c, r < 4 ? kStraight[r] : DiagonalFacing(c, 12 + (r - 4)));
      } else if (setting == 4) {
        Face(c, kStraight[NextRandom(0) & 3]);
      }
      break;
    }
    case 26: c.TurnTowardPlayer(); break;
    case 27: c.TurnAwayFromPlayer(); break;
    default: break;
  }
}

// A movement step; false when a move toward a target found nothing to do.
bool ApplyMovement(Game_Character& c, const MoveRouteStep& step, const RouteSteps& steps) {
  static constexpr int32_t kStepDirection[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  const int32_t code = step.code;
  if (code <= 7) {
    const int32_t d = kStepDirection[code];
    // Straight steps face their direction first and step without turning;
    // diagonal steps turn by the diagonal facing rule.
    const uint8_t turn = code <= 3 ? 0 : 1;
    if (code <= 3 && c.directionFixed == 0) c.direction = static_cast<int16_t>(d);
    (c.*steps.step)(d, turn);
    return true;
  }
  switch (code) {
    case 16: c.MoveRandom(steps.step); break;
    case 17: c.MoveTowardPlayer(steps.step); break;
    case 18: c.MoveAwayFromPlayer(); break;
    case 19: c.MoveForward(steps.step); break;
    case 20: c.StepBackward(); break;
    case 21: c.Jump(Value(step, 0), Value(step, 1)); break;
    // Only these two codes return false, when MoveToward finds no target or is already there. The
    // route then passes them instead of retrying.
    case 53: return c.MoveToward(true, Value(step, 0), 0);
    case 54: return c.MoveToward(false, Value(step, 0), Value(step, 1));
    default: break;
  }
  return true;
}

// At rest, quarterX minus the offset in quarter pixels equals x times 2*gTileSize, one half cell
// per x: tile 16 and x 10 give 320. Any difference counts as a move under way.
bool BetweenCells(const Game_Character& c) {
  const int64_t rest = int64_t{2} * gTileSize;
  return int64_t{c.quarterX} - 4 * int64_t{c.offsetX} != rest * c.x ||
         int64_t{c.quarterY} - 4 * int64_t{c.offsetY} != rest * c.y;
}

// Runs the route of `c` for this frame with the runner's `steps`.
void RunRoute(Game_Character& c, const RouteSteps& steps) {
  bool wrapped = false;
  for (;;) {
    const size_t n = c.route.steps.size();
    // An index past the end, or a negative one, leaves the route stopped; waitFrames pauses it.
    if (c.routeIndex < 0 || static_cast<size_t>(c.routeIndex) > n) return;
    if (c.waitFrames > 0) return;
    if (static_cast<size_t>(c.routeIndex) == n) {
      if ((c.route.options[5] & kRepeat) != 0) {
        // A repeating route starts again at once, so a route of turns turns
        // every frame; a second wrap in one frame (a route of settings
        // only) ends the frame.
        c.routeIndex = 0;
        if (wrapped || n == 0) return;
        wrapped = true;
        continue;
      }
      // At the end of a forced route, the saved route is put back with its index and the saved
      // copy is emptied.
      if (c.forcedRoute != 0) {
        c.forcedRoute = 0;
        c.route = c.savedRoute;
        c.routeIndex = c.savedRouteIndex;
        c.savedRoute.steps.clear();
      }
      c.stopCounter = 0;
      return;
    }
    MoveRouteStep step = c.route.steps[static_cast<size_t>(c.routeIndex)];
    RewriteArguments(c, step, steps.reportCommonSelf);
    const Timing timing = TimingOf(step.code);
    if (timing == Timing::Continues) {
      ApplySetting(c, step);
      ++c.routeIndex;
      continue;
    }
    if (timing == Timing::Ends) {
      ApplyTurn(c, step.code);
      ++c.routeIndex;
      return;
    }
    if (!ApplyMovement(c, step, steps)) {
      ++c.routeIndex;
      return;
    }
    // Without kSkip, a blocked step (still on its cell) keeps its index and is tried again next
    // frame, unless a jump started.
    if ((c.route.options[5] & kSkip) != 0) {
      ++c.routeIndex;
    } else if (BetweenCells(c)) {
      ++c.routeIndex;
      c.moving = 1;
    } else {
      c.moving = 0;
      if (c.IsJumping()) ++c.routeIndex;
    }
    return;
  }
}

}  // namespace

void Game_Character::UpdateMoveRoute() {
  // With moveRouteOption 0 the route waits while the character is jumping or moving; otherwise it
  // runs every frame.
  if (gGameSystem.moveRouteOption == 0 && (jumpCounter >= 1 || IsMoving())) return;
  RunRoute(*this, kPlainSteps);
}

void Game_Character::UpdateAutonomousRoute() {
  // Autonomous movement always waits for a jump or move to finish.
  if (IsJumping() || IsMoving()) return;
  RunRoute(*this, kAutonomousSteps);
}

// Checks the raw arguments once and reports each matching argument, so one route can report
// several times. The follower-speed report needs test play and party line-up, and fires at most
// once per run.
void Game_Character::CheckMoveRoute() {
  const bool party = isPlayer != 0 || isFollower != 0;
  for (const MoveRouteStep& step : route.steps) {
    for (int32_t v : step.args) {
      if (InRange(v, 1100000, 1199999) && party) Report(kSelfOnParty);
      if (InRange(v, 1600000, 1699999)) Report(kCommonSelfInRoute);
    }
    if (step.code == 29 && isFollower != 0 && gTestPlay != 0 && gGameSystem.partyLineUp != 0 &&
        gFollowerSpeedReportPending) {
      Report(kFollowerSpeed);
      gFollowerSpeedReportPending = false;
    }
  }
}
