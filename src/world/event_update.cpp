// Game_Event's per-frame update with its autonomous movement, whose steps
// first check whether they touch the player.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "state/game_system.h"
#include "state/random_source.h"
#include "state/shell_values.h"
#include "world/event_runner.h"
#include "world/game_event.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// Brings v into 0 .. period - 1 and moves `quarter` by `quarterPeriod` for
// every period added or taken.
void WrapIntoMap(int32_t& v, int32_t& quarter, int64_t period, int64_t quarterPeriod) {
  if (period <= 0 || (v >= 0 && v < period)) return;
  int64_t periods = v / period;
  if (v % period < 0) --periods;
  v = static_cast<int32_t>(v - periods * period);
  quarter = static_cast<int32_t>(quarter - periods * quarterPeriod);
}

// The shortest signed distance from a to b on an axis of `period` half
// cells that loops; the plain difference otherwise.
int64_t AxisDistance(int64_t a, int64_t b, bool loops, int64_t period) {
  int64_t d = b - a;
  if (!loops || period <= 0) return d;
  d %= period;
  if (d < 0) d += period;
  if (d > period / 2) d -= period;
  return d;
}

}  // namespace

void Game_Event::Update() {
  if (eraseFrames != -1 && erased == 0) {
    if (eraseRemaining < 1) {
      SetGraphic("");
      overlayGraphics.clear();
      SetOverlayGraphic("", 1);
      erased = 1;
      RefreshPage(0);
    }
    eraseRemaining -= gFrameSpeed;
    const int64_t frames = eraseFrames == 0 ? 1 : eraseFrames;
    opacity = static_cast<int16_t>(
        std::clamp<int64_t>(int64_t{eraseRemaining} * eraseStartOpacity / frames, INT16_MIN, INT16_MAX));
  }

  Game_Character::Update();

  const bool mayMove = gGameSystem.moveDuringEvents != 0 || gGameSystem.mainInterpreter.IsIdle();
  if (mayMove && int64_t{moveFrequency} * moveFrequency * 20 < stopCounter) {
    constexpr StepFunction kStep = &Game_Character::AutonomousStep;
    switch (moveType) {
      case 1: UpdateAutonomousRoute(); break;
      case 2: {
        const int32_t r = NextRandom(0) % 6;
        if (r <= 3) {
          MoveRandom(kStep);
        } else if (r == 4) {
          MoveForward(kStep);
        } else {
          stopCounter = 0;
        }
        break;
      }
      case 3: {
        const int64_t dx = AxisDistance(x, gPlayer.x, gMap.loopHorizontal != 0, int64_t{gMap.Width()} * 2);
        const int64_t dy = AxisDistance(y, gPlayer.y, gMap.loopVertical != 0, int64_t{gMap.Height()} * 2);
        if (std::llabs(dx) + std::llabs(dy) >= 20) {
          MoveRandom(kStep);
        } else {
          const int32_t r = NextRandom(0) % 6;
          if (r <= 3) {
            MoveTowardPlayer(kStep);
          } else if (r == 4) {
            MoveRandom(kStep);
          } else {
            MoveForward(kStep);
          }
        }
        break;
      }
      default: break;
    }
  }

  if (requestedPixelsX != 0 && requestedPixelsY != 0) {
    const int32_t tx = requestedPixelsX > 0 ? x + 1 : x - 1 + (offsetX >= 1 ? 1 : 0);
    const int32_t ty = requestedPixelsY > 0 ? y + 1 : y - 1 + (offsetY >= 1 ? 1 : 0);
    CheckTouchPlayerAt(tx, ty);
  }

  const int64_t cellQuarters = int64_t{gTileSize} * 4;
  const int32_t x0 = x;
  const int32_t y0 = y;
  if (gMap.loopHorizontal != 0) {
    WrapIntoMap(x, quarterX, int64_t{gMap.Width()} * 2, int64_t{gMap.Width()} * cellQuarters);
  }
  if (gMap.loopVertical != 0) {
    WrapIntoMap(y, quarterY, int64_t{gMap.Height()} * 2, int64_t{gMap.Height()} * cellQuarters);
  }
  if (x != x0 || y != y0) NotePositionChanged();

  CheckStartConditions();

  if (!interpreters.empty() && eraseFrames == -1) {
    Game_Interpreter& parallel = interpreters.front();
    if (parallel.IsIdle()) {
      // The interpreter keeps its own copy of the commands, so that copies
      // of the map (saved states) never point into another map's events.
      parallel.Reset();
      parallel.mapId = gMap.mapId;
      parallel.mapEvent = mapEvent.id;
      parallel.commonEvent = -1;
      parallel.commandCopy = commands;
      parallel.BeginCommands(&parallel.commandCopy);
    }
    UpdateInterpreter(parallel);
  }

  pixelMoved = crossedHalfCell = 0;
  requestedPixelsX = requestedPixelsY = 0;
  donePixelsX = donePixelsY = 0;
}

void Game_Event::AutonomousStep(int32_t d, uint8_t turn) {
  const int32_t tx = x + StepDeltaX(d, moveUnit);
  const int32_t ty = y + StepDeltaY(d, moveUnit);
  const bool passable = IsPassable(x, y, d);
  const bool noRange = activePage == -1 || ((page.pageBytes.size() < 2 || page.pageBytes[1] == 0) &&
                                            (page.pageBytes.size() < 3 || page.pageBytes[2] == 0));
  if (!passable || !noRange) CheckTouchPlayerAt(tx, ty);
  MoveInDirection(d, turn);
}

void Game_Event::NotePositionChanged() {
  // By place in the list, not by id: a map file can give a map event a
  // negative one. Copies outside the list (saved states) are not filed.
  const Game_Event* first = gMap.events.data();
  if (this < first || this >= first + gMap.events.size()) return;
  gMap.NoteEventMoved(static_cast<size_t>(this - first));
}
