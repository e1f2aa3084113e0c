// Game_Player: construction, the per-frame update (input step and move
// step) and the followers.
#include "world/game_player.h"

#include <algorithm>

#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

// Built with the tag constructor, which sets field defaults and isPlayer only and does not read
// gGameSystem (the full constructor takes the shadow number from it); RebuildPlayer later assigns
// a fully built player.
Game_Player gPlayer{StaticInitTag{}};

namespace {

bool MainInterpreterIdle() { return gGameSystem.mainInterpreter.IsIdle(); }

// The player's own permission to step in a direction.
bool Permitted(int32_t d) {
  // Only the four straight directions of the numeric pad can be permitted; diagonals, 5 and 0 give
  // false, so ReadDirectionInput splits a diagonal into its two axes before asking.
  switch (d) {
    case 2: return gInput.playerAllowed[kInputDown] != 0;
    case 4: return gInput.playerAllowed[kInputLeft] != 0;
    case 6: return gInput.playerAllowed[kInputRight] != 0;
    case 8: return gInput.playerAllowed[kInputUp] != 0;
    default: return false;
  }
}

// The numeric-pad direction of a pixel move.
int32_t DirectionOf(int32_t dx, int32_t dy) {
  // Columns and rows of the numeric pad: dx = 3, dy = -2 gives col 2, row 2 and so 1 + 2 + 6 = 9;
  // dx < 0, dy > 0 gives 1; no movement gives 5.
  const int32_t col = dx > 0 ? 2 : (dx < 0 ? 0 : 1);
  const int32_t row = dy > 0 ? 0 : (dy < 0 ? 2 : 1);
  return 1 + col + 3 * row;
}

// A floor remainder for n > 0, e.g. v = -3, n = 10 gives ((-3) + 10) % 10 = 7; for n <= 0 v is
// returned unchanged, cut to 32 bits.
int32_t WrapInto(int64_t v, int64_t n) { return static_cast<int32_t>(n > 0 ? ((v % n) + n) % n : v); }

// Brings a character at rest back into 0 .. 2 size - 1 on a looping axis.
void WrapAtRest(int32_t& v, int32_t& quarter, int32_t size) {
  const int64_t span = int64_t{2} * size;
  if (span <= 0 || (v >= 0 && v < span)) return;
  // Only a character standing exactly on its position, with no move in progress, is wrapped. With
  // size 20 the span is 40, so v = -1 becomes 39 and v = 41 becomes 1, and quarter is recomputed
  // from the new v.
  if (int64_t{quarter} != int64_t{v} * gTileSize * 2) return;
  v = WrapInto(int64_t{v} + span, span);
  quarter = v * gTileSize * 2;
}

}  // namespace

Game_Player::Game_Player() {
  id = -2;
  graphicName.clear();
  isPlayer = 1;
  slideOnBlock = 1;
  // Only the low byte of the shadow number fits in characterBytes[0]; Update writes it again
  // during the move step.
  characterBytes.assign(1, static_cast<uint8_t>(gGameSystem.playerShadowNumber & 0xFF));
  loadedShadow = -1;
  stepsChanged = 0;
  stepHistory.clear();
  pixelTrackX.clear();
  pixelTrackY.clear();
  route.steps.clear();
  followers.resize(kFollowerCount);
  for (int32_t i = 0; i < kFollowerCount; ++i) {
    Game_Character& follower = followers[static_cast<size_t>(i)];
    follower.passThrough = 1;
    follower.isFollower = 1;
    follower.id = -3 - i;
  }
}

void RebuildPlayer() { gPlayer = Game_Player(); }

// Input is refused while the player moves, while the main interpreter runs, during a forced route,
// while a window is open, or while a transition runs that waits or belongs to a transfer. Update
// asks twice, so a step begun in the move step blocks the action key in the same frame.
bool Game_Player::InputAllowed() {
  if (IsMoving() || !MainInterpreterIdle() || forcedRoute != 0) return false;
  if (gGameRunState.windowOpen != 0) return false;
  if (gGameRunState.transitionRunning != 0 &&
      (gGameRunState.transitionWait != 0 || gGameRunState.transferTransition != 0)) {
    return false;
  }
  return true;
}

void Game_Player::ReadDirectionInput() {
  // The turn flag for MoveInDirection: the player turns toward the step unless its direction is
  // fixed.
  const uint8_t turn = directionFixed == 0 ? 1 : 0;
  int32_t d = 0;
  // A setting of 8 allows diagonals and a setting of 4 allows straight steps only; any other value
  // leaves d at 0, so no step is taken.
  const int32_t setting = gGameBasicData.MovementDirections();
  if (setting == 8) {
    const int32_t v = gInput.dir8;
    if (v == 2 || v == 4 || v == 6 || v == 8) {
      if (Permitted(v)) d = v;
    } else if (v == 1 || v == 3 || v == 7 || v == 9) {
      // A diagonal falls back to whichever axis is permitted. For example, dir8 = 7 gives h = 4
      // and vert = 8: both permitted gives 7, only up gives 8, only left gives 4, and neither
      // leaves 0.
      const int32_t h = (v == 1 || v == 7) ? 4 : 6;
      const int32_t vert = (v == 1 || v == 3) ? 2 : 8;
      const bool hOk = Permitted(h);
      const bool vOk = Permitted(vert);
      if (hOk && vOk) {
        d = v;
      } else if (vOk) {
        d = vert;
      } else if (hOk) {
        d = h;
      }
    }
  } else if (setting == 4) {
    if (Permitted(gInput.dir4)) d = gInput.dir4;
  }
  if (d == 0) return;
  // Events at the destination cell are checked before the step starts, with direction 0.
  CheckEventsAt(x + StepDeltaX(d, moveUnit), y + StepDeltaY(d, moveUnit), 0);
  MoveInDirection(d, turn);
}

// Each side scrolls only when the player moves toward that side and is past the screen centre
// shifted by the center offset. With t = 16, g = 320 and fx = 0, both horizontal thresholds are 2
// * 304 = 608 quarter pixels (152 pixels, which is half the screen less half a tile).
void FollowViewAfterMove(int64_t ex, int64_t ey, int64_t mx, int64_t my) {
  if (gGameSystem.scrollLock != 0) return;
  const int64_t t = gTileSize;
  const int64_t w = gMap.Width();
  const int64_t h = gMap.Height();
  const int64_t scale = std::max(gPixelScale, 1);
  const int64_t g = gScreenWidth / scale;
  const int64_t gh = gScreenHeight / scale;
  const int64_t fx = gGameSystem.playerCenterOffsetX;
  const int64_t fy = gGameSystem.playerCenterOffsetY;
  // The max with 0 pins a map narrower than the screen at scroll 0 instead of producing a negative
  // limit.
  auto clampTo = [](int64_t v, int64_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max<int64_t>(0, hi)));
  };
  if (my > 0 && ey > 2 * (2 * fy - t + gh)) {
    const int64_t v = int64_t{gMap.scrollY} + my;
    // Without looping, the view stops at the map height in quarter pixels less one screen; a
    // looping axis grows here and is brought back by WrapPosition.
    gMap.scrollY = gMap.loopVertical != 0 ? static_cast<int32_t>(v) : clampTo(v, (t * h - gh) * 4);
  }
  if (mx < 0 && ex < 2 * (g + 2 * fx - t)) {
    const int64_t v = int64_t{gMap.scrollX} + mx;
    // Moving left on a looping axis wraps the scroll into one map period (width * tile * 4 quarter
    // pixels); without looping, it stops at 0.
    gMap.scrollX = gMap.loopHorizontal != 0 ? WrapInto(v, t * w * 4) : static_cast<int32_t>(std::max<int64_t>(v, 0));
  }
  if (mx > 0 && ex > 2 * (2 * fx - t + g)) {
    const int64_t v = int64_t{gMap.scrollX} + mx;
    gMap.scrollX = gMap.loopHorizontal != 0 ? static_cast<int32_t>(v) : clampTo(v, (t * w - g) * 4);
  }
  if (my < 0 && ey < 2 * (gh + 2 * fy - t)) {
    const int64_t v = int64_t{gMap.scrollY} + my;
    gMap.scrollY = gMap.loopVertical != 0 ? WrapInto(v, t * h * 4) : static_cast<int32_t>(std::max<int64_t>(v, 0));
  }
}

void Game_Player::FollowView(int32_t qx0, int32_t qy0) {
  const int64_t period = int64_t{gTileSize} * 4;
  // The player's offset from the view in quarter pixels; on a looping axis a negative offset is
  // raised by one map period, since the view may have wrapped while the player did not.
  int64_t ex = int64_t{quarterX} - gMap.scrollX;
  int64_t ey = int64_t{quarterY} - gMap.scrollY;
  if (gMap.loopHorizontal != 0 && ex < 0) ex += gMap.Width() * period;
  if (gMap.loopVertical != 0 && ey < 0) ey += gMap.Height() * period;
  // The move is measured from the quarter positions saved before Game_Character::Update, so it
  // covers only this frame's movement.
  FollowViewAfterMove(ex, ey, int64_t{quarterX} - qx0, int64_t{quarterY} - qy0);
}

namespace {

// Brings the player back into 0 .. 2 size - 1 on a looping axis once it
// stands at rest outside: with the view locked directly, else by whole map
// periods that move the drawn position and the view along.
void WrapPlayerAxis(int32_t& v, int32_t& quarter, int32_t& scroll, int32_t size) {
  const int64_t span = int64_t{2} * size;
  // Only a player standing exactly on its position outside the span is wrapped.
  if (span <= 0 || (v >= 0 && v < span) || int64_t{quarter} != int64_t{v} * gTileSize * 2) return;
  if (gGameSystem.scrollLock != 0) {
    // With the view locked, only the position wraps, and the scroll is left as it is.
    v = WrapInto(int64_t{v} + 2 * span, span);
    quarter = v * gTileSize * 2;
    return;
  }
  // Floor division. With size 20, span 40 and tile 16: v = 41 gives periods 1, so v becomes 1 and
  // 1280 quarter pixels come off both quarter and scroll. v = -1 gives periods -1, so v becomes 39
  // and 1280 is added. The player's offset from the view stays the same.
  int64_t periods = v / span;
  if (v % span < 0) --periods;
  const int64_t quarters = periods * size * int64_t{gTileSize} * 4;
  v = static_cast<int32_t>(v - periods * span);
  quarter = static_cast<int32_t>(quarter - quarters);
  scroll = static_cast<int32_t>(scroll - quarters);
}

}  // namespace

// Runs after FollowView, so the view has already followed the unwrapped move.
void Game_Player::WrapPosition() {
  if (gMap.loopHorizontal != 0) WrapPlayerAxis(x, quarterX, gMap.scrollX, gMap.Width());
  if (gMap.loopVertical != 0) WrapPlayerAxis(y, quarterY, gMap.scrollY, gMap.Height());
}

void Game_Player::Update(int32_t inputPart, int32_t movePart) {
  // Captured before input, so a step that ends during this frame still counts for the touch checks
  // below.
  const bool wasMoving = IsMoving();
  const int32_t x0 = x;
  const int32_t y0 = y;
  if (inputPart == 1 && InputAllowed()) ReadDirectionInput();

  if (movePart == 1) {
    if (loadedShadow != gGameSystem.playerShadowNumber) {
      if (characterBytes.empty()) characterBytes.resize(1);
      characterBytes[0] = static_cast<uint8_t>(gGameSystem.playerShadowNumber & 0xFF);
    }
    const int32_t qx0 = quarterX;
    const int32_t qy0 = quarterY;
    // A step begun by ReadDirectionInput changed x or y; the flag lasts until a touch check clears
    // it.
    if (x != x0 || y != y0) movedThisFrame = 1;
    Game_Character::Update();
    // The newest pixel move goes to the front of both trails, and pixelTrackChanged tells
    // UpdateFollowers to use it this frame.
    if (donePixelsX != 0 || donePixelsY != 0) {
      pixelTrackX.insert(pixelTrackX.begin(), donePixelsX);
      pixelTrackY.insert(pixelTrackY.begin(), donePixelsY);
      pixelTrackChanged = 1;
    } else {
      pixelTrackChanged = 0;
    }
    UpdateFollowers();
    FollowView(qx0, qy0);
    WrapPosition();
    // The own route runs once stopCounter exceeds moveFrequency squared times 20, e.g. 180 for
    // frequency 3, and only while events allow movement or the main interpreter is idle.
    if ((gGameSystem.moveDuringEvents != 0 || MainInterpreterIdle()) && moveType == 1 &&
        int64_t{moveFrequency} * moveFrequency * 20 < stopCounter) {
      UpdateMoveRoute();
    }
    if (forcedRoute != 0) UpdateMoveRoute();
    if (requestedPixelsX != 0 || requestedPixelsY != 0) {
      const int32_t dx = requestedPixelsX;
      const int32_t dy = requestedPixelsY;
      // Target cell of a pixel move: x + 1 to the right; to the left, the own cell while offsetX
      // >= 1, else x - 1.
      const int32_t tx = dx > 0 ? x + 1 : (dx < 0 ? (offsetX >= 1 ? x : x - 1) : x);
      const int32_t ty = dy > 0 ? y + 1 : (dy < 0 ? (offsetY >= 1 ? y : y - 1) : y);
      CheckEventsAt(tx, ty, DirectionOf(dx, dy));
      FaceAngle(dx, dy);
    }
    // Touch checks run at rest or on crossing a half cell. Kind 4 is always enabled, and kind 3
    // only after movement.
    if (!IsMoving() || crossedHalfCell != 0) {
      uint8_t kinds[5] = {0, 0, 0, 0, 1};
      if (wasMoving || movedThisFrame != 0 || crossedHalfCell != 0) {
        kinds[3] = 1;
        movedThisFrame = 0;
      }
      CheckEventsHere(kinds);
    }
    // Per-frame movement fields start from zero each frame.
    pixelMoved = crossedHalfCell = 0;
    requestedPixelsX = requestedPixelsY = 0;
    donePixelsX = donePixelsY = 0;
  }

  if (inputPart == 1 && InputAllowed()) {
    if (gInput.playerAllowed[kInputConfirm] != 0 && gInput.confirmPressed != 0) {
      // Only trigger kind 0, checked on the player's own cell and then on the cell in front.
      static constexpr uint8_t kActionOnly[5] = {1, 0, 0, 0, 0};
      CheckEventsHere(kActionOnly);
      CheckEventsInFront(kActionOnly);
    }
  }
}

void Game_Player::GatherFollowers() {
  for (Game_Character& f : followers) {
    f.x = x;
    f.y = y;
    f.quarterX = quarterX;
    f.quarterY = quarterY;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
  }
  // Followers read zeros until real steps reach their index; a push followed by a pop in
  // UpdateFollowers keeps the history at 100 entries.
  stepHistory.assign(100, 0);
  pixelTrackX.clear();
  pixelTrackY.clear();
}

void Game_Player::PushStep(int32_t d) {
  // In formation mode all followers take this one direction, and the history stays unchanged.
  if (formationMode != 0) {
    formationDirection = d;
  } else {
    stepHistory.insert(stepHistory.begin(), d);
  }
  stepsChanged = 1;
}

void Game_Player::UpdateFollowers() {
  // Follower i reads step i * max(1, s) and pixel track entry i * 3s, or entry i when s < 1. For
  // example, s = 2 sends follower 3 to step 6 and track entry 18.
  const int32_t s = gGameSystem.partySpacing;
  const int64_t stepSpacing = std::max(1, s);
  const int64_t trackSpacing = s < 1 ? 1 : 3 * int64_t{s};
  const bool lineUp = gGameSystem.partyLineUp != 0;
  for (size_t k = 0; k < followers.size(); ++k) {
    Game_Character& f = followers[k];
    const int64_t i = static_cast<int64_t>(k) + 1;
    if (lineUp) f.moveSpeed = moveSpeed;
    int32_t shadow = gGameSystem.playerShadowNumber;
    // Shadow entries: -1 takes the player's shadow, below -1 gives 255, and a list shorter than
    // the followers falls back to the player's shadow.
    if (k < gGameSystem.followerShadowNumbers.size()) {
      const int32_t entry = gGameSystem.followerShadowNumbers[k];
      shadow = entry == -1 ? gGameSystem.playerShadowNumber : (entry < -1 ? 255 : entry);
    }
    if (f.characterBytes.empty()) f.characterBytes.resize(1);
    f.characterBytes[0] = static_cast<uint8_t>(shadow & 0xFF);
    if (lineUp && stepsChanged != 0) {
      int32_t d = 0;
      if (formationMode != 0) {
        d = formationDirection;
      } else {
        const int64_t at = i * stepSpacing;
        d = at < static_cast<int64_t>(stepHistory.size()) ? stepHistory[static_cast<size_t>(at)] : 0;
      }
      // 0 (no entry reached) and 5 both mean no step.
      if (d != 0 && d != 5) f.MoveInDirection(d, 1);
    }
    if (lineUp && pixelTrackChanged != 0) {
      int32_t px = 0;
      int32_t py = 0;
      const size_t pairs = std::min(pixelTrackX.size(), pixelTrackY.size());
      if (formationMode != 0) {
        // Formation mode copies only the newest pixel move, and only once the trail holds two
        // entries.
        if (pairs >= 2) {
          px = pixelTrackX[0];
          py = pixelTrackY[0];
        }
      } else {
        const int64_t at = i * trackSpacing;
        if (at < static_cast<int64_t>(pairs)) {
          px = pixelTrackX[static_cast<size_t>(at)];
          py = pixelTrackY[static_cast<size_t>(at)];
        }
      }
      f.MoveByPixels(px, py);
      f.FaceAngle(px, py);
    }
    f.Update();
    // Followers wrap at rest without moving the view.
    if (gMap.loopHorizontal != 0) WrapAtRest(f.x, f.quarterX, gMap.Width());
    if (gMap.loopVertical != 0) WrapAtRest(f.y, f.quarterY, gMap.Height());
  }
  // Drops the oldest entry to balance this frame's push.
  if (stepsChanged != 0 && formationMode == 0 && !stepHistory.empty()) stepHistory.pop_back();
  if (pixelTrackChanged != 0 && formationMode == 0) {
    // A negative spacing bounds the track as a spacing of 1 does.
    const int64_t bound = 18 * (s >= 0 ? int64_t{s} : 1);
    // For s >= 1 the bound 18s stays above 15s, the farthest entry the fifth follower reads.
    if (static_cast<int64_t>(pixelTrackX.size()) > bound) {
      pixelTrackX.pop_back();
      if (!pixelTrackY.empty()) pixelTrackY.pop_back();
    }
  }
  stepsChanged = 0;
  pixelTrackChanged = 0;
}
