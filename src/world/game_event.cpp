// Game_Event: construction, the choice and application of the active page,
// and the start requests.
#include "world/game_event.h"

#include <algorithm>
#include <utility>

#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/page_conditions.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// Page option bits (the route's option byte 4).
constexpr uint8_t kOptionStepAnimation = 0x01;
constexpr uint8_t kOptionWalkAnimation = 0x02;
constexpr uint8_t kOptionDirectionFixed = 0x04;
constexpr uint8_t kOptionPassThrough = 0x08;
constexpr uint8_t kOptionDrawOnTop = 0x10;
constexpr uint8_t kOptionTall = 0x20;
// These two bits are read only from page 0, at construction.
constexpr uint8_t kOptionHalfCellUp = 0x40;
constexpr uint8_t kOptionHalfCellLeft = 0x80;

// The speed and animation tables hold seven entries.
constexpr int16_t kLastTableIndex = 6;

uint8_t Bit(uint8_t options, uint8_t bit) { return (options & bit) != 0 ? 1 : 0; }

}  // namespace

Game_Event::Game_Event(int32_t eventMapId, MapEvent ev) : mapEvent(std::move(ev)) {
  mapId = eventMapId;
  id = mapEvent.id;
  erased = 0;
  startRequest = 0;
  passThrough = 1;
  activePage = previousPage = -1;
  trigger = 0;
  eraseRemaining = eraseFrames = -1;
  // Map-file positions are in cells.
  SetPosition(mapEvent.x, mapEvent.y, 0);
  // Page 0 may start the event half a cell higher or further left. An event
  // without pages has no such options.
  if (!mapEvent.pages.empty()) {
    const uint8_t options = mapEvent.pages[0].moveRoute.options[4];
    if ((options & kOptionHalfCellUp) != 0) {
      // The drawn position moves with the place, so the event does not slide there.
      y -= 1;
      quarterY = y * gTileSize * 2;
    }
    if ((options & kOptionHalfCellLeft) != 0) {
      x -= 1;
      quarterX = x * gTileSize * 2;
    }
  }
  // Chooses the first active page and applies its look.
  RefreshPage(0);
}

void Game_Event::ClearLook() {
  tileGraphic = -1;
  SetGraphic("");
  SetOverlayGraphic("", 1);
  passThrough = 1;
  moveType = 0;
}

void Game_Event::ApplyPageLook(int32_t n) {
  const EventPage& source = mapEvent.pages[static_cast<size_t>(n)];
  const MoveRoute& pageRoute = source.moveRoute;
  const uint8_t options = pageRoute.options[4];
  tileGraphic = source.graphicId;
  // While gKeepLoadedLook is set, the graphic, animation flags, opacity, blend, move type and
  // speeds keep the values restored from the save. Tile graphic, facing, pattern, route and the
  // option flags still come from the page.
  if (gKeepLoadedLook == 0) {
    SetGraphic(source.graphicName);
    walkAnimation = Bit(options, kOptionWalkAnimation);
    stepAnimation = Bit(options, kOptionStepAnimation);
    opacity = source.opacity;
    blendKind = source.blend;
    moveType = pageRoute.options[0];
    // Clamped to 6 so that the speed and animation tables are never indexed past their end.
    // moveFrequency is not clamped.
    moveSpeed = std::min<int16_t>(pageRoute.options[2], kLastTableIndex);
    moveFrequency = pageRoute.options[3];
    animationSpeed = std::min<int16_t>(pageRoute.options[1], kLastTableIndex);
  }
  const int16_t d = source.startDirection;
  const int16_t p = source.startPattern;
  // Before data version 317, facing and pattern reset only when the page's values differ from the
  // last page's. From 317 on, they reset whenever the current facing or pattern differs.
  if (gDataVersion < 317) {
    if (d != pageDirection) {
      direction = pageDirection = d;
      directionBeforeEvent = 0;
    }
    if (basePattern != p) basePattern = pattern = p;
  } else {
    if (direction != d) {
      direction = pageDirection = d;
      directionBeforeEvent = 0;
    }
    if (pattern != p) basePattern = pattern = p;
  }
  if (forcedRoute != 0) {
    // A running forced route is left in place, and the page route waits in savedRoute.
    savedRoute = pageRoute;
    savedRouteIndex = 0;
  } else {
    route = pageRoute;
    routeIndex = 0;
    forcedRoute = 0;
    const EventLocation previous = GetEventLocation();
    Game_Interpreter* previousInterpreter = gGameRunState.currentInterpreter;
    // CheckMoveRoute reports against this event with no current interpreter. The previous location
    // and interpreter are restored afterwards.
    PublishEventLocation({id, -1, -1});
    gGameRunState.currentInterpreter = nullptr;
    CheckMoveRoute();
    gGameRunState.currentInterpreter = previousInterpreter;
    PublishEventLocation(previous);
  }
  eraseRemaining = eraseFrames = -1;
  tall = Bit(options, kOptionTall);
  directionFixed = Bit(options, kOptionDirectionFixed);
  passThrough = Bit(options, kOptionPassThrough);
  drawOnTop = Bit(options, kOptionDrawOnTop);
  characterBytes = source.pageBytes;
  // characterBytes always keeps an entry 0, the shadow number.
  if (characterBytes.empty()) characterBytes.push_back(0);
  moveUnit = gGameBasicData.WholeCellMoves() == 1 ? 2 : 1;
}

void Game_Event::RefreshPage(int32_t keepCommands) {
  int32_t n = -1;
  if (erased == 0) {
    // The highest-numbered page whose conditions hold wins. An erased event gets no page (-1).
    for (int32_t i = static_cast<int32_t>(mapEvent.pages.size()) - 1; i >= 0; --i) {
      if (PageConditionsHold(mapEvent.pages[static_cast<size_t>(i)], id)) {
        n = i;
        break;
      }
    }
  }
  if (n == activePage && n == previousPage) return;

  bool commandsChanged = false;
  // With keepCommands nonzero, the trigger and commands stay as they are while the look below
  // still updates.
  if (keepCommands == 0 && n != activePage) {
    if (n == -1) {
      activePage = -1;
      startRequest = 0;
      // previousPage is set to -1 as well, so the look branch below does not run again.
      previousPage = -1;
      tileGraphic = -1;
      SetGraphic("");
      overlayGraphics.clear();
      SetOverlayGraphic("", 1);
      passThrough = 1;
      moveType = 0;
      trigger = 0;
      commands.clear();
      interpreters.clear();
      return;
    }
    page = mapEvent.pages[static_cast<size_t>(n)];
    activePage = n;
    startRequest = 0;
    commandsChanged = true;
  }

  if (n != previousPage) {
    previousPage = n;
    if (n < 0) {
      ClearLook();
    } else {
      ApplyPageLook(n);
    }
  }

  if (!commandsChanged) return;
  trigger = page.trigger;
  commands = page.commands;
  interpreters.clear();
  // Trigger 2 gets one idle interpreter flagged as parallel, which Update fills with the commands.
  // Trigger 4 is checked at once if the main interpreter is idle, and trigger 1 requests a start
  // if CanStart allows it.
  if (trigger == 2) {
    interpreters.emplace_back();
    Game_Interpreter& parallel = interpreters.back();
    parallel.Reset();
    parallel.isParallel = 1;
  } else if (trigger == 4) {
    if (gGameSystem.mainInterpreter.IsIdle()) CheckStartConditions();
  } else if (trigger == 1) {
    if (CanStart()) startRequest = 1;
  }
}

bool Game_Event::CanBeWalkedOver() const {
  // A visible, solid event cannot be walked over. Otherwise its cell's tile passability decides.
  if (!IsInvisible() && passThrough == 0) return false;
  return gMap.CanPassTile(x, y, 0, 0, gGameBasicData.WholeCellMoves() + 1, false);
}

namespace {

// The touch ranges of a page: bytes 1 and 2 of its byte list.
void TouchRanges(const EventPage& page, int32_t& rx, int32_t& ry) {
  // Missing bytes mean a range of 0.
  rx = page.pageBytes.size() > 1 ? page.pageBytes[1] : 0;
  ry = page.pageBytes.size() > 2 ? page.pageBytes[2] : 0;
}

}  // namespace

void Game_Event::CheckStartConditions() {
  if (trigger == 4 && gGameSystem.mainInterpreter.IsIdle()) {
    int32_t rx = 0;
    int32_t ry = 0;
    TouchRanges(page, rx, ry);
    const int64_t px = gPlayer.x;
    const int64_t py = gPlayer.y;
    const int64_t pt = gPlayer.tall != 0 ? 1 : 0;
    const int64_t ex = x;
    const int64_t ey = y;
    // A character spans two half cells, so columns overlap within rx+1 on either side. Example:
    // event x 10, rx 0 overlaps players at x 9..11. This start needs a walkable event and no jump.
    if (py >= ey - ry - pt && ey + ry >= py - (tall != 0 ? 0 : pt) && px >= ex - rx - 1 && px <= ex + rx + 1 &&
        !IsJumping() && CanBeWalkedOver() && CanStart()) {
      startRequest = 1;
    }
  } else if (trigger == 1 && CanStart()) {
    startRequest = 1;
  }
}

void Game_Event::CheckTouchPlayerAt(int32_t tx, int32_t ty) {
  // Only while the main interpreter is idle, and only for an event still present in the map data.
  if (!gGameSystem.mainInterpreter.IsIdle()) return;
  if (FindMapEventIndex(gMap.mapData, mapEvent.id) < 0) return;
  int32_t rx = 0;
  int32_t ry = 0;
  TouchRanges(page, rx, ry);
  const int64_t px = gPlayer.x;
  const int64_t py = gPlayer.y;
  const int64_t pt = gPlayer.tall != 0 ? 1 : 0;
  // The same range test, taken around the stepped-to cell, but it fires only for an event that
  // cannot be walked over, that is, one a step runs into.
  if (py >= int64_t{ty} - ry - pt && int64_t{ty} + ry >= py - pt && px >= int64_t{tx} - rx - 1 &&
      px <= int64_t{tx} + rx + 1 && trigger == 4 && !IsJumping() && !CanBeWalkedOver() && CanStart()) {
    startRequest = 1;
  }
}
