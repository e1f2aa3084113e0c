// Game_Character: construction, the basic data's settings, placement, the
// screen position arithmetic, graphic setters and IsMoving.
#include "world/game_character.h"

#include <algorithm>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

uint8_t gKeepLoadedLook = 0;

namespace {

// a / 4 rounded up, for either sign.
int64_t CeilQuarter(int64_t a) { return -((-a) >> 2); }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Only an erased map event refuses graphics; the player and followers still accept them.
bool IsRefused(const Game_Character& c) { return c.erased != 0 && c.isPlayer == 0 && c.isFollower == 0; }

// The row limit of the vertical screen positions.
int64_t ScreenRowLimit() {
  if (gGameSystem.tileRowOption < 1) return 0;
  return std::min<int64_t>(0, (int64_t{gGameRunState.tileDrawCursor[1]} + 1) * gTileSize * 4);
}

// Adds whole periods to v until it is at least `limit` (the period > 0).
int64_t RaiseToAtLeast(int64_t v, int64_t limit, int64_t period) {
  if (v >= limit) return v;
  // This is a ceiling division of the shortfall. Example: v -10, limit 0, period 64 gives
  // (10+63)/64 = 1 period, so the result is 54.
  const int64_t periods = (limit - v + period - 1) / period;
  return v + periods * period;
}

}  // namespace

Game_Character::Game_Character() {
  // With five patterns the figure stands on pattern 2, otherwise on 1. ApplyGameSettings then sets
  // basePattern to match.
  pattern = gGameBasicData.PatternCount() == 5 ? 2 : 1;
  eightDirectionChips = gGameBasicData.EightDirectionChips() ? 1 : 0;
  SetGraphic("");
  ApplyGameSettings();
}

void Game_Character::ApplyGameSettings() {
  tall = gGameBasicData.TallCharacters() ? 1 : 0;
  moveUnit = gGameBasicData.WholeCellMoves() == 1 ? 2 : 1;
  const int32_t patterns = gGameBasicData.PatternCount();
  // Any other pattern count leaves basePattern and animationBase as they are.
  if (patterns == 3) {
    basePattern = animationBase = 1;
  } else if (patterns == 5) {
    basePattern = animationBase = 2;
  }
  eightDirectionChips = gGameBasicData.EightDirectionChips() ? 1 : 0;
}

void Game_Character::SetPosition(int32_t px, int32_t py, int32_t unit) {
  // Any nonzero unit is treated as half cells.
  const int32_t u = unit == 0 ? 0 : 1;
  const int64_t w = gMap.Width();
  const int64_t h = gMap.Height();
  int64_t nx = px;
  int64_t ny = py;
  // nx/(u+1) is the cell column. Only places past the right or bottom edge are pulled in. Example:
  // a 20-cell-wide map with px 25 in cells gives 19; px 45 in half cells gives 39.
  if (nx / (u + 1) >= w || ny / (u + 1) >= h) {
    ReportError(
        1,
        FormatText(GetMessageText("エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                   {id, px, py, gMap.mapId}),
        FormatText(GetMessageText("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"),
                   {static_cast<int32_t>(w - 1), static_cast<int32_t>(h - 1)}),
        "");
    // In cells the last column or row; in half cells the last half cell.
    nx = std::min(nx, w * (u + 1) - 1);
    ny = std::min(ny, h * (u + 1) - 1);
  }
  if (w > 0) nx %= 2 * w;
  if (h > 0) ny %= 2 * h;
  // Cells are doubled into half cells, and half cells are kept. The drawn position is snapped to
  // rest, so the character does not walk over from its old place.
  x = static_cast<int32_t>(nx * (2 - u));
  y = static_cast<int32_t>(ny * (2 - u));
  offsetX = offsetY = 0;
  directionBeforeEvent = 0;
  quarterX = x * gTileSize * 2;
  quarterY = y * gTileSize * 2;
  NotePositionChanged();
}

int32_t Game_Character::ScreenX(bool wrapNegative) const {
  const int64_t t = gTileSize;
  // Game pixels are screen pixels divided by the pixel scale, with a scale below 1 treated as 1.
  const int64_t game = gScreenWidth / std::max(gPixelScale, 1);
  const int64_t period = int64_t{gMap.Width()} * t;
  // Quarter pixels become pixels rounded up, plus half a tile to reach the centre. Example:
  // quarterX 130, scroll 0, tile 32 gives 33 + 16 = 49.
  int64_t sx = CeilQuarter(int64_t{quarterX} - gMap.scrollX) + t / 2;
  if (gMap.loopHorizontal != 0 && period > 0) {
    if (wrapNegative) sx = RaiseToAtLeast(sx, 0, period);
    // On a looping map, a position past the screen plus half the map's surplus over it is drawn
    // one map width to the left. Example: a 320-pixel screen on a 640-pixel map gives a threshold
    // of 480.
    if (sx > game + std::max<int64_t>(0, (period - game) / 2)) sx -= period;
  }
  return static_cast<int32_t>(sx + drawOffsetX);
}

int32_t Game_Character::ScreenY(bool wrapNegative) const {
  const int64_t t = gTileSize;
  const int64_t unit = std::max<int64_t>(1, 160 / std::max<int64_t>(t, 1));
  const int64_t d = std::llabs(int64_t{jumpCounter} - jumpPeak);
  // The arc is 0 when the counter is 0 and highest at jumpCounter == jumpPeak. Example: peak 10,
  // tile 32 (unit 5) gives -100*3/5 = -60 pixels at the top.
  const int64_t j = (d * d - int64_t{jumpPeak} * jumpPeak) * 3 / unit;
  int64_t sy = j + CeilQuarter(int64_t{quarterY} - gMap.scrollY) - height + t;
  const int64_t limit = ScreenRowLimit();
  const int64_t period = int64_t{gMap.Height()} * t;
  if (gMap.loopVertical != 0 && period > 0) {
    if (wrapNegative) sy = RaiseToAtLeast(sy, limit, period);
    // The looping wrap brings the position into limit .. period.
    if (sy > period) sy -= period;
    if (sy <= limit) sy += period;
  }
  return static_cast<int32_t>(sy + drawOffsetY);
}

int32_t Game_Character::ScreenBaseY() const {
  const int64_t t = gTileSize;
  int64_t sy = CeilQuarter(int64_t{quarterY} - gMap.scrollY) + t;
  const int64_t limit = ScreenRowLimit();
  const int64_t period = int64_t{gMap.Height()} * t;
  if (gMap.loopVertical != 0 && period > 0) {
    sy = RaiseToAtLeast(sy, limit, period);
    if (sy > period - gMap.scrollY / 4) sy -= period;
    if (sy <= limit) sy += period;
    if (sy > period) sy -= period;
  }
  return static_cast<int32_t>(sy + drawOffsetY);
}

void Game_Character::SetGraphic(const std::string& name) {
  if (IsRefused(*this)) return;
  graphicName = name;
  chipLayout = 0;
  // The checks run in order, so "$.png" overrides the others. Only the exact .png and .PNG
  // spellings set a layout.
  if (Contains(name, "T.png") || Contains(name, "T.PNG")) chipLayout = 1;
  if (Contains(name, "TX.png") || Contains(name, "TX.PNG")) chipLayout = 2;
  if (Contains(name, "$.png") || Contains(name, "$.PNG")) chipLayout = -1;
  gGameRunState.characterGraphicsDirty = 1;
}

void Game_Character::SetOverlayGraphic(const std::string& name, int32_t slot) {
  if (IsRefused(*this)) return;
  // The slot is clamped, so 0 becomes 1 and 9 becomes 5. The list grows to the slot, then trailing
  // empty names are dropped, so clearing the last slot shortens the list.
  const size_t s = static_cast<size_t>(std::clamp(slot, 1, 5));
  if (overlayGraphics.size() < s) overlayGraphics.resize(s);
  overlayGraphics[s - 1] = name;
  overlaysChanged = 1;
  while (!overlayGraphics.empty() && overlayGraphics.back().empty()) overlayGraphics.pop_back();
}

bool Game_Character::IsMoving() {
  const int64_t rest = int64_t{gTileSize} * 2;
  // The offsets are removed before comparing the drawn position with rest. Each call also
  // refreshes `moving`, which Update copies into the frame history.
  const bool between =
      int64_t{quarterX} - 4 * int64_t{offsetX} != rest * x || int64_t{quarterY} - 4 * int64_t{offsetY} != rest * y;
  moving = between ? 1 : 0;
  return between;
}
