// Variable operation+ (code 124): reads a piece of game information that
// has no variable ID of its own (a character's position or state, what lies
// on a map cell, which event runs, a picture parameter) and combines it
// with a number variable.
#include <algorithm>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "interpreter/character_operand.h"
#include "interpreter/commands/world_commands.h"
#include "platform/system_memory.h"
#include "platform/window/window.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_parameters.h"
#include "sound/sound_manager.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/character_sprite.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/map_renderer.h"

namespace {

// Option bits of argument 2: bit 0 narrows the stored result to ±999,999, bit 4 takes the target
// ID from the variable that argument 1 names, and bit 5 takes positions in half cells instead of
// whole cells.
constexpr uint32_t kClampSmall = 0x1;
constexpr uint32_t kIndirectTarget = 0x10;
constexpr uint32_t kHalfCells = 0x20;
constexpr int64_t kLimit = 2000000000;

constexpr const char* kOffMapWarning =
    "【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です (動作は可、このｴﾗｰは1度だけ表示されます)";
constexpr const char* kOffMapPosition = "指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）";
// The first off-map position that WarnOffMap sees clears this flag, even when the report itself is
// then suppressed. The warning therefore appears at most once until ResetOffMapWarning sets the
// flag again.
bool gOffMapWarningPending = true;

// The remainder always lands in 0..n-1, even for a negative v: Mod(-3, 10) = ((-3 % 10) + 10) % 10
// = 7. A non-positive n, as with an empty map, gives 0 instead of dividing by zero.
int32_t Mod(int64_t v, int64_t n) { return n > 0 ? static_cast<int32_t>(((v % n) + n) % n) : 0; }

bool ChipNumbersOld() { return gDataVersion < 230 || gGameBasicData.utf8 == 0; }

// Under the old chip numbering, chips 16..31 have no number and give -1, and chips above 31 shift
// down by 16, so 40 becomes 24. In newer data every chip passes unchanged.
int32_t AdjustChip(int32_t chip) {
  if (!ChipNumbersOld()) return chip;
  if (chip >= 16 && chip <= 31) return -1;
  if (chip > 31) return chip - 16;
  return chip;
}

// Layout 0 reports the pattern as is; layout 1 reports pattern+1 while moving and 0 at rest;
// layout 2 adds the pattern count while moving. Any other layout gives 0. A character still counts
// as moving for two frames after it stops.
int32_t PatternByLayout(Game_Character& c) {
  const bool moving = c.IsMoving() || c.movingLastFrame != 0 || c.movingTwoFramesAgo != 0;
  switch (c.chipLayout) {
    case 0: return c.pattern;
    case 1: return moving ? c.pattern + 1 : 0;
    case 2: return c.pattern + (moving ? gGameBasicData.PatternCount() : 0);
    default: return 0;
  }
}

int32_t CharacterItem(Game_Interpreter& in, int32_t operand, int32_t item) {
  const NamedCharacter named = NamedCharacterByNumber(in, in.ReadValue(operand));
  Game_Character* c = named.character;
  if (c == nullptr) return -1;
  // A map event answers as one by an id of 0 and up, as the commands that
  // refresh a character's page take it.
  Game_Event* event = c->id >= 0 ? named.mapEvent : nullptr;
  // From data version 321 on, an erased map event answers -1 for every item except its id (item
  // 10).
  if (gDataVersion >= 321 && event != nullptr && c->erased != 0 && item != 10) return -1;
  const int64_t w = gMap.Width();
  const int64_t h = gMap.Height();
  switch (item) {
    // Half-cell coordinates are halved to cells and wrapped into 0..w-1. For example, x = -2 on a
    // 20-wide map gives (-1 + 20) mod 20 = 19; items 2 and 3 wrap the raw half-cell value into
    // 0..2w-1 instead.
    case 0: return Mod(c->x / 2 + w, w);
    case 1: return Mod(c->y / 2 + h, h);
    case 2: return Mod(int64_t{c->x} + 2 * w, 2 * w);
    case 3: return Mod(int64_t{c->y} + 2 * h, 2 * h);
    case 4: return c->height;
    case 5: return c->direction;
    case 6: return c->ScreenX(gMap.loopHorizontal != 0);
    case 7: return c->ScreenY(gMap.loopVertical != 0);
    case 8: return c->characterBytes.empty() ? -1 : c->characterBytes[0];
    case 9: return gMap.TileTagAt(c->x, c->y);
    case 10: return c->id;
    // Gives 1 when the looped screen position, wrapped into the map's pixel size, lies within the
    // screen with a one-tile margin, or two tiles below. The screen size is divided by the pixel
    // scale, which is taken as at least 1.
    case 11: {
      const int64_t t = gTileSize;
      const int64_t scale = std::max(gPixelScale, 1);
      const int64_t sx = w * t > 0 ? c->ScreenX(true) % (w * t) : c->ScreenX(true);
      const int64_t sy = h * t > 0 ? c->ScreenY(true) % (h * t) : c->ScreenY(true);
      return sx > -t && sx < gScreenWidth / scale + t && sy > -t && sy < gScreenHeight / scale + 2 * t ? 1 : 0;
    }
    case 12:
      if (event == nullptr) return 0;
      // The page is re-evaluated before it is read. An activePage of -1 therefore reports 0, and
      // page index 2 reports 3.
      event->RefreshPage(1);
      return event->activePage + 1;
    case 13:
      if (event == nullptr) return 0;
      // With no active page, data from version 230 on report -1; older data still report the
      // trigger.
      return event->activePage < 0 && gDataVersion >= 230 ? -1 : event->trigger;
    case 14:
    case 15: {
      if (event == nullptr || event->activePage < 0) return 0;
      // Items 14 and 15 read page bytes 1 and 2, and only when the page holds at least three
      // bytes.
      const size_t k = static_cast<size_t>(item - 13);
      return event->page.pageBytes.size() >= 3 ? event->page.pageBytes[k] : 0;
    }
    case 16:
      if (event != nullptr && event->activePage < 0) return 0;
      return PatternByLayout(*c);
    case 17:
      if (event != nullptr && event->activePage < 0) return 0;
      return c->IsMoving() ? 1 : 0;
    case 18:
    case 19:
    case 20: {
      CharacterSprite* sprite = c->sprite;
      if (sprite == nullptr) return 0;
      // The chip is loaded first so the sprite's fields are current. Item 20 gives the cell. A
      // tile graphic answers 1 for items 18 and 19; otherwise item 18 gives the column count and
      // item 19 gives 4.
      sprite->LoadChip();
      if (item == 20) return sprite->cell;
      if (c->tileGraphic >= 0) return 1;
      return item == 18 ? sprite->columns : 4;
    }
    case 21: return c->sprite != nullptr ? c->offsetX : 0;
    case 22: return c->sprite != nullptr ? c->offsetY : 0;
    default: return 0;
  }
}

// The map size comes from the first tile layer: its row count is the width, and the length of its
// first row is the height. Both are 0 when there is no layer. With k = 2, a 20×15 map has
// half-cell bounds of 40×30, and a position inside them returns at once.
void WarnOffMap(int32_t x, int32_t y, int32_t k) {
  const auto& layers = gMap.mapData.tileLayers;
  const int64_t w = layers.empty() ? 0 : static_cast<int64_t>(layers[0].size());
  const int64_t h = w > 0 ? static_cast<int64_t>(layers[0][0].size()) : 0;
  if (x >= 0 && x < k * w && y >= 0 && y < k * h) return;
  if (!gOffMapWarningPending) return;
  gOffMapWarningPending = false;
  // The report is shown only for data from version 230 on, in a test play, with bit 0 of the test
  // options clear.
  if (gDataVersion < 230 || gTestPlay == 0 || (gTestOptions & 1) != 0) return;
  ReportError(0, GetMessageText(kOffMapWarning),
              FormatText(GetMessageText(kOffMapPosition),
                         {x, y, static_cast<int32_t>(k * w - 1), static_cast<int32_t>(k * h - 1)}),
              ErrorLocationText());
}

// Scans layers 2, 1 and 0 in that order and returns the first nonzero chip, or 0 when all are
// empty.
int32_t TopLayerChip(int32_t x, int32_t y) {
  for (unsigned l = 3; l-- > 0;) {
    const int32_t chip = gMap.TileChipAt(x, y, l);
    if (chip != 0) return chip;
  }
  return 0;
}

// Reads the position from arguments 3 and 4. Whole-cell positions are doubled through 64 bits into
// half cells, so every lookup below takes half-cell coordinates. The item is taken from option
// bits 16..23.
int32_t PositionItem(Game_Interpreter& in, uint32_t options) {
  const bool half = (options & kHalfCells) != 0;
  int32_t x = in.ReadValue(in.Arg(3));
  int32_t y = in.ReadValue(in.Arg(4));
  // The check runs before the doubling, against bounds scaled by the same factor.
  WarnOffMap(x, y, half ? 2 : 1);
  if (!half) {
    x = static_cast<int32_t>(int64_t{x} * 2);
    y = static_cast<int32_t>(int64_t{y} * 2);
  }
  const int32_t item = static_cast<int32_t>((options >> 16) & 0xFF);
  auto layerScanTag = [&] {
    for (unsigned l = 3; l-- > 0;) {
      const uint8_t tag = gMap.ChipTagOf(gMap.TileChipAt(x, y, l));
      if (tag != 0) return static_cast<int32_t>(tag);
    }
    return 0;
  };
  switch (item) {
    case 0:
      if (!half) return gMap.TileTagAt(x, y);
      // In half cells, the tag comes from the topmost layer with a nonzero chip tag for data from
      // version 318 on or older than 203; data in between use TileTagAt.
      if (gDataVersion >= 318 || gDataVersion < 203) return layerScanTag();
      return gMap.TileTagAt(x, y);
    case 1:
      for (const Game_Event& e : gMap.events) {
        // Events being erased or already erased are skipped. For whole cells, any half cell of the
        // same cell matches by halved coordinates. The first match in event order wins, and -1
        // means none.
        if (e.eraseFrames != -1 || e.erased != 0) continue;
        const bool here = half ? (e.x == x && e.y == y) : (e.x / 2 == x / 2 && e.y / 2 == y / 2);
        if (here) return e.id;
      }
      return -1;
    case 2:
    case 3: {
      const bool tiles =
          half ? !gMap.IsCellPassable(x, y) : !gMap.CanPassTile(x, y, 0, 0, 0, gGameBasicData.TallCharacters());
      // Gives 1 when the tiles block; item 3 also gives 1 when a map event occupies the cell.
      if (tiles) return 1;
      return item == 3 && !IsCellClearOfMapEvents(x, y) ? 1 : 0;
    }
    case 4: return AdjustChip(TopLayerChip(x, y));
    case 5:
    case 6:
    case 7: return AdjustChip(gMap.TileChipAt(x, y, static_cast<unsigned>(item - 5)));
    case 8:
    case 9:
    case 10: {
      const unsigned l = static_cast<unsigned>(item - 8);
      if (half) return gMap.ChipTagOf(gMap.TileChipAt(x, y, l));
      // For a whole cell, the larger tag of the two lower half cells, (x, y+1) and (x+1, y+1).
      return std::max(gMap.ChipTagOf(gMap.TileChipAt(x, y + 1, l)), gMap.ChipTagOf(gMap.TileChipAt(x + 1, y + 1, l)));
    }
    case 17:
    case 18:
    case 19: {
      const int32_t chip = gMap.TileChipAt(x, y, static_cast<unsigned>(item - 17));
      // A chip outside the flag table gives -1. Flag bits 4, 8, 9, 6 and 7 are packed into result
      // bits 0..4, so flags 0x110 give 1 | 2 = 3.
      if (chip < 0 || static_cast<size_t>(chip) >= gMap.ChipFlags().size()) return -1;
      const int32_t f = gMap.ChipFlags()[static_cast<size_t>(chip)];
      return ((f >> 4) & 1) | (((f >> 8) & 1) << 1) | (((f >> 9) & 1) << 2) | (((f >> 6) & 1) << 3) |
             (((f >> 7) & 1) << 4);
    }
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
      const MapRenderer* renderer = gGameRunState.mapRenderer;
      for (unsigned l = 3; l-- > 0;) {
        const int32_t chip = gMap.TileChipAt(x, y, l);
        // Only chips 1..31 are queried, and the topmost layer holding one decides. Without a
        // renderer the result is -1; item 16's cell also passes through AdjustChip.
        if (chip < 1 || chip > 31) continue;
        if (renderer == nullptr) return -1;
        const int32_t v = renderer->QueryAutotileCell(item - 11, chip, x, y, l, half ? 1 : 0);
        return item == 16 ? AdjustChip(v) : v;
      }
      return -1;
    }
    default: return 0;
  }
}

// Whole MiB; 0 when the system gave no figure.
int32_t MegaBytes(int64_t bytes) { return static_cast<int32_t>(std::max<int64_t>(bytes, 0) / (1024 * 1024)); }

// Follows the first child at each level down to an interpreter with no children.
const Game_Interpreter& Innermost(const Game_Interpreter& in) {
  const Game_Interpreter* at = &in;
  while (!at->childInterpreters.empty()) at = &at->childInterpreters.front();
  return *at;
}

int32_t OtherItem(Game_Interpreter& in, int32_t item) {
  static constexpr int32_t kLanguages[11] = {1, 1, 6, 5, 4, 2, 3, 0, 0, 0, 5};
  switch (item) {
    // While a transfer is pending, reports the target map instead of the current one.
    case 0: return gGameRunState.transferPending != 0 ? gGameRunState.transferTarget[0] : gMap.mapId;
    case 1:
    case 2: return PlayingSoundNumber(item - 1);
    case 3:
    case 4: return PlayingSoundPositionMs(item - 3);
    case 5:
    case 6: return PlayingSoundLengthMs(item - 5);
    // Each mouse button reports 2 on the press, 1 while held and 0 otherwise.
    case 7: return gInput.mouseLeftPressed != 0 ? 2 : (gInput.mouseLeftHeld != 0 ? 1 : 0);
    case 8: return gInput.mouseRightPressed != 0 ? 2 : (gInput.mouseRightHeld != 0 ? 1 : 0);
    case 9: return gInput.mouseMiddlePressed != 0 ? 2 : (gInput.mouseMiddleHeld != 0 ? 1 : 0);
    case 10: return gInput.wheel;
    case 13: return MapEventDrawnAt(gInput.mouseX, gInput.mouseY);
    case 14: return in.mapEvent;
    case 15: return gMap.Width();
    case 16: return gMap.Height();
    case 17: return in.commonEvent;
    case 18:
    case 19: {
      const Game_Interpreter& main = gGameSystem.mainInterpreter;
      // Gives -1 when the main interpreter is idle. Otherwise the innermost child decides: item 19
      // gives its line, and item 18 gives its common event plus 500000 (common event 3 gives
      // 500003), or else its map event.
      if (main.IsIdle()) return -1;
      const Game_Interpreter& inner = Innermost(main);
      if (item == 19) return inner.line;
      return inner.commonEvent >= 0 ? 500000 + inner.commonEvent : inner.mapEvent;
    }
    case 20:
    case 21: return MousePosition(item - 20);
    case 22: return MegaBytes(PlatformProcessMemoryBytes());
    case 23: return MegaBytes(PlatformAvailableMemoryBytes());
    case 24: {
      // The last two digits of the language index the table; any value outside 0..10, a negative
      // one included, gives 0.
      const int32_t b = gGameBasicData.Language() % 100;
      return b >= 0 && b <= 10 ? kLanguages[b] : 0;
    }
    case 25: return gMap.mapData.header.tileSet;
    case 26:
    case 27: return PlatformIsJoypadXInput(4097);
    default: return 0;
  }
}

// Combines in 64 bits. Division and remainder take a zero v as 1, so 7 / 0 gives 7. An op above 8
// clears store, so nothing is written.
int64_t Combine(int64_t x, int64_t v, int32_t op, bool& store) {
  store = true;
  switch (op) {
    case 0: return v;
    case 1: return x + v;
    case 2: return x - v;
    case 3: return x * v;
    case 4: return x / (v == 0 ? 1 : v);
    case 5: return x % (v == 0 ? 1 : v);
    case 6: return std::max(x, v);
    case 7: return std::min(x, v);
    case 8: return v < 0 ? -v : v;
    default: store = false; return x;
  }
}

}  // namespace

void ResetOffMapWarning() { gOffMapWarningPending = true; }

uint8_t VariableOperationPlus(Game_Interpreter& in) {
  const uint32_t options = static_cast<uint32_t>(in.Arg(2));
  int32_t target = in.Arg(1);
  if ((options & kIndirectTarget) != 0) {
    target = in.ReadValue(in.Arg(1));
    // An indirect target below 1000000 is offset by 2000000 before it is read and written, so 5
    // becomes 2000005.
    if (target < 1000000) target += 2000000;
  }
  const int64_t x = in.ReadValue(target);
  const int32_t kind = static_cast<int32_t>((options >> 12) & 0xF);
  int64_t v = 0;
  switch (kind) {
    case 1: v = CharacterItem(in, in.Arg(3), in.Arg(4)); break;
    case 2: v = PositionItem(in, options); break;
    case 3: v = OtherItem(in, in.Arg(3)); break;
    case 4: {
      Game_Picture* picture = gPictures.FindExact(in.ReadValue(in.Arg(3)));
      if (picture != nullptr) {
        v = GetPictureParameter(*picture, in.Arg(4));
      } else {
        v = in.Arg(4) == 9 ? 0 : -1;  // a missing picture is not shown
      }
      break;
    }
    // An unknown kind only requests an event refresh and stores nothing.
    default: gMap.refreshEventsRequest = 1; return 1;
  }
  // The refresh is requested before combining, so it happens even when the assignment stores
  // nothing.
  gMap.refreshEventsRequest = 1;
  bool store = false;
  int64_t result =
      std::clamp<int64_t>(Combine(x, v, static_cast<int32_t>((options >> 8) & 0xF), store), -kLimit, kLimit);
  if (!store) return 1;
  if ((options & kClampSmall) != 0) result = std::clamp<int64_t>(result, -999999, 999999);
  in.SetNumber(target, static_cast<int32_t>(result));
  return 1;
}
