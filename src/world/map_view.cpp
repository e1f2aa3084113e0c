// The view onto the map: the requested scroll, the screen shake, the zoom
// transition, and the per-frame map update.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "data/game_data/game_basic_data.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

namespace {

// A shake whose duration is above this runs until it is stopped.
constexpr int32_t kEndlessShake = 99999;

int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t ClampToInt32(__int128 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t Sign(int64_t v) { return (v > 0) - (v < 0); }

// One frame of one shake axis. The products are taken wide enough never to
// overflow, and the zero-crossing test compares signs.
void UpdateShakeAxis(int32_t amplitude, int32_t speed, int32_t& duration, int32_t& offset, int32_t& direction) {
  if (duration <= 0 && offset == 0) return;
  const __int128 product = static_cast<__int128>(speed) * amplitude * direction * 64;
  const int32_t delta = ClampToInt32(product / std::max(gFrameSpeed, 1) / 10);
  const int64_t next = int64_t{offset} + delta;
  const bool keepsSide = offset != 0 && next != 0 && Sign(offset) == Sign(next);
  offset = (duration > 1 || keepsSide) ? ClampToInt32(next) : 0;
  const int64_t limit = int64_t{amplitude} * 128;
  if (offset > limit) direction = -1;
  if (offset < -limit) direction = 1;
  if (duration >= 1 && duration <= kEndlessShake) --duration;
}

// Scrolls one axis by one frame. `towardStart` is the left or up direction.
void ScrollAxis(int32_t& scroll, int32_t& remaining, int32_t step, bool towardStart, bool loops, int64_t mapSpan,
                int64_t screenSpan) {
  if (remaining <= 0) return;
  const int64_t s = std::min(step, remaining);
  if (towardStart) {
    if (loops && mapSpan > 0) {
      int64_t v = (mapSpan - s + scroll) % mapSpan;
      if (v < 0) v += mapSpan;
      scroll = static_cast<int32_t>(v);
    } else {
      scroll = ClampToInt32(std::max<int64_t>(int64_t{scroll} - s, 0));
    }
  } else if (loops) {
    scroll = ClampToInt32(int64_t{scroll} + s);
  } else {
    const int64_t last = std::max<int64_t>(0, mapSpan - screenSpan * 4);
    scroll = static_cast<int32_t>(std::clamp<int64_t>(int64_t{scroll} + s, 0, last));
  }
  remaining = ClampToInt32(std::max<int64_t>(int64_t{remaining} - step, 0));
}

// The per-frame step of a scroll axis at a speed.
int32_t ScrollStep(int64_t axis, double diagonal, int32_t speed) {
  const int64_t span = int64_t{gTileSize} * 2;
  double base;
  if (speed == 8) {
    base = static_cast<double>(std::min<int64_t>(axis, 2000000000 / std::max<int64_t>(span, 1)) * span);
  } else {
    base = std::trunc(std::ldexp(1.0, speed < 8 ? std::max(speed, -64) + 1 : std::min(speed, 64)));
  }
  if (!(diagonal > 0)) return 1;
  const double step = std::trunc(base * (static_cast<double>(axis) / diagonal));
  if (!(step >= 1)) return 1;
  return step >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(step);
}

}  // namespace

void Game_Map::StartScroll(int32_t dx, int32_t dy, int32_t speed) {
  scrollDirectionX = dx > 0 ? 6 : 4;
  scrollDirectionY = dy > 0 ? 2 : 8;
  const int64_t ax = std::llabs(int64_t{dx});
  const int64_t ay = std::llabs(int64_t{dy});
  scrollRemainingX = ClampToInt32(ax);
  scrollRemainingY = ClampToInt32(ay);
  const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  scrollStepX = ScrollStep(ax, d, speed);
  scrollStepY = ScrollStep(ay, d, speed);
}

void Game_Map::UpdateShake() {
  UpdateShakeAxis(shakeAmplitudeX, shakeSpeedX, shakeDurationX, shakeOffsetX, shakeDirectionX);
  UpdateShakeAxis(shakeAmplitudeY, shakeSpeedY, shakeDurationY, shakeOffsetY, shakeDirectionY);
}

void Game_Map::Update() {
  gGameRunState.frameCommandCount = 0;
  if (refreshEventsRequest != 0) RefreshEvents();

  const int32_t scale = std::max(gPixelScale, 1);
  const int64_t t = gTileSize;
  ScrollAxis(scrollX, scrollRemainingX, scrollStepX, scrollDirectionX == 4, loopHorizontal != 0,
             int64_t{Width()} * t * 4, gScreenWidth / scale);
  ScrollAxis(scrollY, scrollRemainingY, scrollStepY, scrollDirectionY == 8, loopVertical != 0,
             int64_t{Height()} * t * 4, gScreenHeight / scale);

  UpdateShake();
  const int64_t tileSetting = gGameBasicData.TileSize();
  shakePixelX = static_cast<int32_t>(tileSetting * shakeOffsetX / 2048);
  shakePixelY = static_cast<int32_t>(tileSetting * shakeOffsetY / 2048);

  if (zoomRemaining > 0 && zoomFrames > 0) {
    --zoomRemaining;
    if (zoomRemaining == 0) zoomStart = zoomTarget;
    const int64_t r = zoomRemaining;
    const int64_t f = zoomFrames;
    zoomCurrentX = ClampToInt32(zoomTargetX - (int64_t{zoomTargetX} - zoomStartX) * r / f);
    zoomCurrentY = ClampToInt32(zoomTargetY - (int64_t{zoomTargetY} - zoomStartY) * r / f);
    zoomCurrent = ClampToInt32(zoomTarget - (int64_t{zoomTarget} - zoomStart) * r / f);
  } else {
    // Finished, or a transition of no frames, which finishes at once.
    if (zoomRemaining > 0) {
      zoomRemaining = 0;
      zoomStart = zoomTarget;
    }
    zoomCurrentX = zoomTargetX;
    zoomCurrentY = zoomTargetY;
    zoomCurrent = zoomTarget;
  }

  // An event's update may load a saved game, which replaces the events: the
  // index is checked against the list on every pass.
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].Update();
    if (gLoadAbort != 0) return;
  }
  frameCounter = (frameCounter + 1) % kMapFrameCounterPeriod;
}
