// Character movement: passability against tiles, map events and the
// player, and the eight one-step moves with their diagonal fall-back.
#include <cstdint>

#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

int32_t Wrap(int32_t v, int32_t n) {
  if (n <= 0) return v;
  const int32_t r = v % n;
  return r < 0 ? r + n : r;
}

// Whether a map event in the three columns around the target (tx, ty) of
// character c's step, in a row that can reach the target's row, blocks it.
[[gnu::noinline]] bool AnEventBlocks(const Game_Character& c, int32_t tx, int32_t ty) {
  const int32_t rows = 2 * gMap.Height();
  const bool partyMember = c.isPlayer != 0 || c.isFollower != 0;
  const bool reachUp = c.tall != 0 && c.moveUnit == 2;
  // The rows that block: the target's, the one below it for tall events,
  // and for tall whole-cell movers the one above it inside the map.
  const int32_t row = Wrap(ty, rows);
  const int32_t rowBelow = Wrap(ty + 1, rows);
  const int32_t rowAbove = reachUp && ty - 1 >= 0 ? ty - 1 : -1;
  return gMap.AnyEventAround(tx, ty, [&](size_t index) {
    const Game_Event& e = gMap.events[index];
    if (e.id == c.id || e.passThrough != 0) return false;
    const int32_t ey = static_cast<uint32_t>(e.y) < static_cast<uint32_t>(rows) ? e.y : Wrap(e.y, rows);
    if (ey != row && (e.tall == 0 || ey != rowBelow) && ey != rowAbove) return false;
    return !partyMember || !e.IsInvisible();
  });
}

// Whether the player blocks the target (tx, ty) of character c's step.
[[gnu::always_inline]] inline bool PlayerBlocks(const Game_Character& c, int32_t tx, int32_t ty) {
  if (c.isPlayer != 0 || gPlayer.passThrough != 0 || c.IsInvisible()) return false;
  const int64_t gx = gPlayer.x;
  const int64_t gy = gPlayer.y;
  const bool inColumn = gx == int64_t{tx} - 1 || gx == tx || gx == int64_t{tx} + 1;
  const bool inRow = gy == ty || (gPlayer.tall != 0 && gy == int64_t{ty} + 1);
  return inColumn && inRow;
}

}  // namespace

namespace {

// By move unit 0 .. 2 and direction 0 .. 10: the step's deltas and its
// two tile tests as steps bits (0: the steps do not hold them).
struct ShortStep {
  int8_t dx;
  int8_t dy;
  uint16_t bits;
};
struct ShortStepTable {
  ShortStep steps[3][11];
};
constexpr ShortStepTable MakeShortSteps() {
  ShortStepTable t{};
  for (int32_t unit = 0; unit < 3; ++unit) {
    for (int32_t d = 0; d < 11; ++d) {
      t.steps[unit][d] =
          ShortStep{static_cast<int8_t>(d < 10 ? StepDeltaX(d, unit) : 0),
                    static_cast<int8_t>(d < 10 ? StepDeltaY(d, unit) : 0), passage_detail::kStepBitTable.bits[unit][d]};
    }
  }
  return t;
}
constexpr ShortStepTable kShortSteps = MakeShortSteps();

}  // namespace

bool Game_Character::IsPassableOnce(int32_t px, int32_t py, int32_t d) {
  // The short path: the map's caches current as last found, and a step
  // the passage table's steps bits hold. Every test as the general path
  // below makes it.
  Game_Map::StepView view;
  if (static_cast<uint32_t>(moveUnit) < 3 && static_cast<uint32_t>(d) < 11 && gMap.CurrentStepView(view)) {
    const ShortStep step = kShortSteps.steps[moveUnit][d];
    if (step.bits != 0) {
      const uint32_t columns = view.columns, rows = view.rows;  // 2 at least
      // The target's edge test, and its wrap on a looping axis (a tall
      // character may stand half a cell above the top row).
      int32_t tx = px + step.dx;
      int32_t ty = py + step.dy;
      if (static_cast<uint32_t>(tx) >= columns - 1) {
        if (gMap.loopHorizontal == 0) return false;
        tx = Wrap(tx, static_cast<int32_t>(columns));
      }
      if (static_cast<uint32_t>(ty) >= rows - 1) {
        if (gMap.loopVertical != 0) {
          ty = Wrap(ty, static_cast<int32_t>(rows));
        } else if (tall == 0 || ty != -1) {
          return false;
        }
      }
      if (passThrough != 0) return true;
      // The start's edge test (the tile test's) and wrap.
      uint32_t fx = static_cast<uint32_t>(px);
      uint32_t fy = static_cast<uint32_t>(py);
      if (fx >= columns - 1) {
        if (gMap.loopHorizontal == 0) return false;
        fx = static_cast<uint32_t>(Wrap(px, static_cast<int32_t>(columns)));
      }
      if (fy >= rows - 1) {
        if (gMap.loopVertical != 0) {
          fy = static_cast<uint32_t>(Wrap(py, static_cast<int32_t>(rows)));
        } else if (tall == 0 || py != -1) {
          return false;
        } else {
          fy = rows - 1;
        }
      }
      const size_t from = size_t{fx} * rows + fy;
      const size_t to = size_t{static_cast<uint32_t>(tx)} * rows + (ty < 0 ? rows - 1 : static_cast<uint32_t>(ty));
      if (((view.steps[from] & step.bits) | (view.steps[to] & (step.bits >> 8))) != 0) return false;
      // The near counts cover the target's row and the one below it.
      const bool reachUp = tall != 0 && moveUnit == 2;
      if ((view.near[to] != 0 || reachUp) && AnEventBlocks(*this, tx, ty)) return false;
      return !PlayerBlocks(*this, tx, ty);
    }
  }

  const int32_t w = gMap.Width();
  const int32_t h = gMap.Height();
  const int32_t mu = moveUnit;
  // StepDeltaX and StepDeltaY by look-up (directions past 9 do not move).
  static constexpr int8_t kStepX[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr int8_t kStepY[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  const bool moves = static_cast<uint32_t>(d) < 10;
  int32_t tx = px + (moves ? kStepX[d] * mu : 0);
  int32_t ty = py + (moves ? kStepY[d] * mu : 0);
  if (gMap.loopHorizontal == 0) {
    if (tx < 0 || tx >= 2 * w - 1) return false;
  } else {
    tx = Wrap(tx, 2 * w);
  }
  if (gMap.loopVertical == 0) {
    if (ty < (tall != 0 ? -1 : 0) || ty >= 2 * h - 1) return false;
  } else {
    ty = Wrap(ty, 2 * h);
  }
  if (passThrough != 0) return true;
  if (!gMap.CanPassStepRefreshing(px, py, tx, ty, d, mu, tall != 0)) return false;
  if (AnEventBlocks(*this, tx, ty)) return false;
  return !PlayerBlocks(*this, tx, ty);
}

bool Game_Character::IsPassable(int32_t px, int32_t py, int32_t d) {
  // A tall half-cell mover also needs the half cell above clear.
  if (moveUnit != 1 || tall == 0) return IsPassableOnce(px, py, d);
  return IsPassableOnce(px, py, d) && IsPassableOnce(px, py - 1, d);
}

bool IsCellClearOfMapEvents(int32_t cx, int32_t cy) {
  const int32_t columns = 2 * gMap.Width();
  const int32_t rows = 2 * gMap.Height();
  for (const Game_Event& e : gMap.events) {
    if (e.passThrough != 0 || e.IsInvisible()) continue;
    const int32_t ex = Wrap(e.x, columns);
    const int32_t ey = Wrap(e.y, rows);
    if ((ex == cx || ex == cx - 1) && (ey == cy || (e.tall != 0 && ey == cy - 1))) return false;
  }
  return true;
}

void Game_Character::ClearOffsetsAfterStep(int32_t horizontal, int32_t vertical) {
  if (horizontal == 6 && offsetX >= 1 && !IsPassable(x, y, 6)) offsetX = 0;
  if (vertical == 2 && offsetY >= 1 && !IsPassable(x, y, 2)) offsetY = 0;
}

void Game_Character::StraightStep(int32_t d, uint8_t turn) {
  if (turn != 0 && directionFixed == 0) {
    direction = static_cast<int16_t>(d);
    stopCounter = 0;
  }
  if (!IsPassable(x, y, d)) {
    if (d == 4) offsetX = 0;
    if (d == 8) offsetY = 0;
    return;
  }
  if (directionFixed == 0) direction = static_cast<int16_t>(d);
  x += StepDeltaX(d, moveUnit);
  y += StepDeltaY(d, moveUnit);
  NotePositionChanged();
  stopCounter = 0;
  PushStep(d);
  lastStepDirection = d;
  ClearOffsetsAfterStep(d == 6 ? 6 : 0, d == 2 ? 2 : 0);
}

void Game_Character::DiagonalStep(int32_t d, uint8_t turn) {
  const int32_t h = (d == 1 || d == 7) ? 4 : 6;
  const int32_t v = (d == 1 || d == 3) ? 2 : 8;
  int32_t facing = d;
  if (eightDirectionChips == 0) facing = direction == 10 - h ? h : v;
  if (turn != 0 && directionFixed == 0) {
    direction = static_cast<int16_t>(facing);
    stopCounter = 0;
  }
  const int32_t mu = moveUnit;
  const int32_t sx = StepDeltaX(h, mu);
  const int32_t sy = StepDeltaY(v, mu);
  if (IsPassable(x, y, v) && IsPassable(x, y + sy, h) && IsPassable(x, y, h) && IsPassable(x + sx, y, v)) {
    lastStepDirection = d;
    if (directionFixed == 0) direction = static_cast<int16_t>(facing);
    x += sx;
    y += sy;
    NotePositionChanged();
    stopCounter = 0;
    PushStep(d);
    ClearOffsetsAfterStep(h, v);
    return;
  }
  if (slideOnBlock == 0 && slideThisStep == 0) return;
  int32_t part = 0;
  if (lastStepDirection != v && IsPassable(x, y, v)) {
    part = v;
  } else if (IsPassable(x, y, h)) {
    part = h;
  } else if (IsPassable(x, y, v)) {
    part = v;
  }
  if (part == 0) return;
  lastStepDirection = part;
  if (directionFixed == 0) direction = static_cast<int16_t>(facing);
  x += StepDeltaX(part, mu);
  y += StepDeltaY(part, mu);
  NotePositionChanged();
  stopCounter = 0;
  PushStep(part);
  if (d != 3) {
    if (part == h) offsetY = 0;
    if (part == v) offsetX = 0;
  }
  ClearOffsetsAfterStep(part == 6 ? 6 : 0, part == 2 ? 2 : 0);
}

void Game_Character::MoveDown(uint8_t turn) { StraightStep(2, turn); }
void Game_Character::MoveLeft(uint8_t turn) { StraightStep(4, turn); }
void Game_Character::MoveRight(uint8_t turn) { StraightStep(6, turn); }
void Game_Character::MoveUp(uint8_t turn) { StraightStep(8, turn); }
void Game_Character::MoveDownLeft(uint8_t turn) { DiagonalStep(1, turn); }
void Game_Character::MoveDownRight(uint8_t turn) { DiagonalStep(3, turn); }
void Game_Character::MoveUpLeft(uint8_t turn) { DiagonalStep(7, turn); }
void Game_Character::MoveUpRight(uint8_t turn) { DiagonalStep(9, turn); }

void Game_Character::MoveInDirection(int32_t d, uint8_t turn) {
  switch (d) {
    case 2:
    case 4:
    case 6:
    case 8: StraightStep(d, turn); break;
    case 1:
    case 3:
    case 7:
    case 9: DiagonalStep(d, turn); break;
    default: break;
  }
}
