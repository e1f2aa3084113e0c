// The per-frame update of a character: the drawn position follows the
// precise one at the character's speed or along a jump, the walking
// animation advances, the look effects count down, route waits count down
// and a forced route of a character other than the player runs.
#include <algorithm>
#include <cstdlib>

#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "world/game_character.h"

namespace {

constexpr int32_t kTableSize = 7;
// Thresholds that animationTimer must exceed before the pattern changes, indexed by animationSpeed
// clamped to 0..6. AdjustAnimationTableOnce rescales them on first use.
int32_t gAnimationThresholds[kTableSize] = {0, 6, 10, 16, 24, 60, 84};
bool gAnimationTableAdjusted = false;

int32_t ClampIndex(int32_t v) { return std::clamp(v, 0, kTableSize - 1); }

// Quarter pixels per 1/60 s, by the basic data's speeds of the party and of
// other characters.
int32_t SpeedValue(const Game_Character& c) {
  // A moveSpeed outside 0..6 is clamped, so an index of 9 reads entry 6.
  return gGameBasicData.MoveSpeedSteps(ClampIndex(c.moveSpeed), c.isPlayer != 0 || c.isFollower != 0);
}

void AdjustAnimationTableOnce() {
  if (gAnimationTableAdjusted) return;
  // The flag is set before the pattern check, so the table is adjusted at most once, even if
  // PatternCount changes later. With five patterns a walk cycle has eight phases instead of four,
  // so the thresholds shrink: 10 becomes 5, 60 becomes 40 and 84 becomes 63.
  gAnimationTableAdjusted = true;
  if (gGameBasicData.PatternCount() != 5) return;
  for (int32_t i = 1; i <= 4; ++i) gAnimationThresholds[i] /= 2;
  gAnimationThresholds[5] = gAnimationThresholds[5] * 2 / 3;
  gAnimationThresholds[6] = gAnimationThresholds[6] * 3 / 4;
}

void AdvanceAnimation(Game_Character& c) {
  const int32_t patterns = gGameBasicData.PatternCount();
  if (gGameBasicData.SimpleWalkCycle()) {
    if (patterns <= 0) return;
    // Here the phase counts 0..patterns-1 and the pattern is animationBase shifted by it, wrapping
    // around. Example: 4 patterns, base 1, phase 3 gives pattern 0.
    c.animationPhase = static_cast<int16_t>((c.animationPhase + 1) % patterns);
    c.pattern = static_cast<int16_t>((c.animationBase + c.animationPhase) % patterns);
  } else if (patterns == 3) {
    c.animationPhase = static_cast<int16_t>((c.animationPhase + 1) % 4);
    const int32_t phase = c.animationPhase;
    // Phases 0..3 give base, base+1, base, base-1; with base 1 that is 1, 2, 1, 0.
    c.pattern = static_cast<int16_t>(phase <= 1 ? c.animationBase + phase : c.animationBase - phase + 2);
  } else if (patterns == 5) {
    c.animationPhase = static_cast<int16_t>((c.animationPhase + 1) % 8);
    const int32_t phase = c.animationPhase;
    // With base 2, phases 0..7 give 2, 3, 4, 3, 2, 1, 0, 1. Any other pattern count without the
    // simple cycle leaves the pattern as it is.
    c.pattern = static_cast<int16_t>(phase <= 4 ? c.animationBase - std::abs(2 - phase) + 2
                                                : c.animationBase + std::abs(6 - phase) - 2);
  }
}

void UpdateShake(Game_Character& c) {
  if (c.shakeCount < 1) {
    c.drawOffsetX = c.drawOffsetY = 0;
    return;
  }
  const int64_t h = std::max(c.shakeHalfPeriod, 1);
  const int64_t o = c.shakeCounter;
  // shakeCounter counts down from 2h, so each swing rises from 0 to the full amplitude at o = h
  // and falls back to 0. The sign flips with the parity of the count, so successive swings go to
  // opposite sides. Example: h 5, a 10, o 8 gives 10 - 3*10/5 = 4.
  auto amplitude = [&](int64_t a) { return o < h ? o * a / h : a - (o - h) * a / h; };
  const int64_t sign = (c.shakeCount & 1) != 0 ? 1 : -1;
  c.drawOffsetX = static_cast<int32_t>(sign * amplitude(c.shakeAmplitudeX));
  c.drawOffsetY = static_cast<int32_t>(sign * amplitude(c.shakeAmplitudeY));
  c.shakeCounter = static_cast<int32_t>(o - 1);
  if (c.shakeCounter <= 0) {
    // A count of 100000 or more never runs out. 100001 drops to 100000, and the even 100000
    // becomes 100002 - 1 = 100001 again, so the shake keeps alternating.
    if (c.shakeCount >= 100000 && (c.shakeCount & 1) == 0) c.shakeCount += 2;
    c.shakeCount -= 1;
    c.shakeCounter = static_cast<int32_t>(2 * h);
  }
}

}  // namespace

void Game_Character::Update() {
  AdjustAnimationTableOnce();
  if (jumpCounter > 0) {
    // During a jump the drawn position covers 1/(c+1) of the remaining distance each frame, so it
    // lands exactly when the counter reaches 0. Example: quarterX 0, rest 96, c 2 gives 96/3 = 32.
    jumpCounter = std::max(0, jumpCounter - gFrameSpeed);
    const int64_t c = jumpCounter;
    // A half cell is gTileSize/2 pixels, which is 2*gTileSize quarter pixels.
    const int64_t restX = int64_t{2} * gTileSize * x + 4 * int64_t{offsetX};
    const int64_t restY = int64_t{2} * gTileSize * y + 4 * int64_t{offsetY};
    quarterX = static_cast<int32_t>((quarterX * c + restX) / (c + 1));
    quarterY = static_cast<int32_t>((quarterY * c + restY) / (c + 1));
  } else if (IsMoving() || pixelMoved != 0) {
    UpdateMove();
  } else {
    // While standing, the timer runs only when the character always animates with walk animation
    // on, or has step animation (at 3/4 rate), or still has to return from a walking pattern to
    // basePattern.
    if (alwaysAnimate == 1 && walkAnimation != 0) {
      animationTimer += gFrameSpeed;
    } else if (stepAnimation != 0) {
      animationTimer += 0.75 * gFrameSpeed;
    } else if (pattern != basePattern) {
      animationTimer += gFrameSpeed;
    }
    stopCounter += gFrameSpeed;
  }
  // These effect counters drop by one per call, whatever gFrameSpeed is.
  if (flashRemaining > 0) --flashRemaining;
  if (blinkPeriod > 0) {
    if (blinkMode == 0) {
      // Mode 0 cycles over twice the period, mode 1 over one period.
      blinkPhase = static_cast<int32_t>((int64_t{blinkPhase} + 1) % (int64_t{2} * blinkPeriod));
    } else if (blinkMode == 1) {
      blinkPhase = static_cast<int32_t>((int64_t{blinkPhase} + 1) % blinkPeriod);
    }
  }
  UpdateShake(*this);
  if (opacityShiftRemaining > 0) --opacityShiftRemaining;
  if (animationTimer > gAnimationThresholds[ClampIndex(animationSpeed)]) {
    // A character that has stood still for more than one frame, without step animation or
    // always-animate, snaps back to its standing pattern instead of advancing.
    if (stepAnimation == 0 && stopCounter > gFrameSpeed && alwaysAnimate == 0) {
      pattern = basePattern;
      animationPhase = 0;
    } else {
      AdvanceAnimation(*this);
    }
    animationTimer = 0;
  }
  // A pending wait holds back the route runner for this frame. waitFrames may end slightly below
  // zero.
  if (waitFrames > 0) {
    waitFrames -= gFrameSpeed;
  } else if (isPlayer == 0 && forcedRoute != 0) {
    UpdateMoveRoute();
  }
  // These keep the moving flag and the pixel counts of the two previous frames.
  movingTwoFramesAgo = movingLastFrame;
  movingLastFrame = moving;
  donePixelsXBefore = donePixelsXLast;
  donePixelsXLast = donePixelsX;
  donePixelsYBefore = donePixelsYLast;
  donePixelsYLast = donePixelsY;
}

void Game_Character::UpdateMove() {
  // The distance per call is the speed times the frame speed, in quarter pixels. When both axes
  // still differ, each axis moves only its diagonal percentage of it, at least 1. Example: d 8
  // with 70 percent moves 5.
  const int64_t d = int64_t{SpeedValue(*this)} * gFrameSpeed;
  const int64_t px = gGameSystem.diagonalSpeedXPercent;
  const int64_t py = gGameSystem.diagonalSpeedYPercent;
  const int64_t restX = int64_t{2} * gTileSize * x + 4 * int64_t{offsetX};
  const int64_t restY = int64_t{2} * gTileSize * y + 4 * int64_t{offsetY};
  int64_t qx = quarterX;
  int64_t qy = quarterY;
  // The axes are checked in the order down, left, right, up. Whether a step is straight or
  // diagonal depends on whether the other axis has already reached rest at that point.
  if (qy < restY) {
    if (qx == restX) {
      qy = std::min(qy + d, restY);
    } else {
      qy = std::min(qy + std::max<int64_t>(1, d * py / 100), restY);
    }
  }
  if (restX < qx) {
    if (qy == restY) {
      qx = std::max(restX, qx - d);
    } else {
      qx = std::max(qx - std::max<int64_t>(1, d * px / 100), restX);
    }
  }
  bool skipUp = false;
  if (qx < restX) {
    if (qy == restY) {
      qx = std::min(qx + d, restX);
      skipUp = true;
    } else {
      qx = std::min(qx + std::max<int64_t>(1, d * px / 100), restX);
    }
  }
  if (!skipUp && restY < qy) {
    if (qx == restX) {
      qy = std::max(restY, qy - d);
    } else {
      qy = std::max(qy - std::max<int64_t>(1, d * py / 100), restY);
    }
  }
  quarterX = static_cast<int32_t>(qx);
  quarterY = static_cast<int32_t>(qy);
  // The drawn position is still right of rest on the rest row, which means a leftward move has not
  // finished yet.
  if (qx - 4 * int64_t{offsetX} > int64_t{2} * gTileSize * x &&
      qy - 4 * int64_t{offsetY} == int64_t{2} * gTileSize * y) {
    slideThisStep = 0;
  }
  // Arriving counts toward stopCounter in the same frame.
  if (qx == restX && qy == restY) stopCounter += gFrameSpeed;
  if (walkAnimation != 0) {
    animationTimer += gFrameSpeed;
  } else if (stepAnimation != 0) {
    animationTimer += 0.75 * gFrameSpeed;
  }
}
