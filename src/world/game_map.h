// The current map: the map file's content, the tileset in force, the chip
// tables that decide passability and drawing order, the map events, the
// runners of parallel and always-running common events, and the view
// (scroll, requested scroll, shake, zoom, loop flags, frame counter).
//
// Units: a cell is gTileSize pixels; precise coordinates count half cells
// (0 .. 2W-1 by 0 .. 2H-1); positions and the scroll count quarter pixels
// (a cell is gTileSize x 4). On a looping axis precise coordinates wrap
// modulo 2W (2H) and quarter pixels modulo W x gTileSize x 4.
//
// Cell values: v < 100000 is base tile v (chip v + 32); otherwise autotile
// n = v / 100000 - 1 (chip n, 0 = no tile) with four corner digits.
//
// The live map is gMap; saved game states hold copies (a plain value).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/game_data/map_file.h"
#include "data/game_data/tileset.h"
#include "world/common_event_runner.h"
#include "world/game_event.h"
#include "world/passability.h"

// The map frame counter runs 0 .. kMapFrameCounterPeriod - 1.
constexpr int32_t kMapFrameCounterPeriod = 2400000;

// The map events by the half cell they stand on (wrapped into the map), so
// that a passability test looks at the few events near its target instead
// of every event. Lists are chained through `next`; -1 ends a list. The
// movement code keeps it current; any other change of positions
// invalidates it and the next query rebuilds it (as does a change of the
// event list that it sees: another length or another array).
struct EventOccupancy {
  int32_t columns = 0;        // 2W when built
  int32_t rows = 0;           // 2H
  std::vector<int32_t> head;  // per half cell, column by column: first event index
  std::vector<int32_t> next;  // per event
  std::vector<int32_t> cell;  // per event: the half cell it is filed under
  // Per half cell (x, y), in the order of `head`: how many events are
  // filed in the half cells x - 1 .. x + 1 by y .. y + 1 (wrapped), so
  // that a test with none near reads a byte or two. 255 stays 255: a
  // count too large to keep, read as "look at the lists".
  std::vector<uint8_t> near;
  const Game_Event* eventsBegin = nullptr;  // the event array it was built for
  const Game_Event* eventsEnd = nullptr;
  bool valid = false;
};

struct Game_Map {
  static constexpr int32_t kLayerCount = 3;

  TileSet tileSet;
  MapData mapData;
  int32_t mapId = -1;   // -1 = no map
  int32_t scrollX = 0;  // top-left of the view, quarter pixels
  int32_t scrollY = 0;
  int32_t scrollDirectionX = 0;  // requested scroll: 4 or 6
  int32_t scrollDirectionY = 0;  // 8 or 2
  int32_t scrollRemainingX = 0;
  int32_t scrollRemainingY = 0;
  int32_t scrollStepX = 4;
  int32_t scrollStepY = 4;
  std::string baseTileImage;
  std::array<std::string, 31> autotileImages;  // [n - 1] = autotile n
  uint8_t refreshEventsRequest = 0;
  std::vector<uint8_t> chipTags;
  std::vector<int32_t> chipFlagsLoaded;
  std::vector<Game_Event> events;  // map-file order
  std::vector<CommonEventRunner> commonEventRunners;
  int32_t frameCounter = 0;
  uint8_t loopHorizontal = 0;
  uint8_t loopVertical = 0;
  int32_t shakePixelX = 0;  // screen pixels
  int32_t shakePixelY = 0;
  int32_t shakeAmplitudeX = 0;
  int32_t shakeSpeedX = 0;
  int32_t shakeAmplitudeY = 0;
  int32_t shakeSpeedY = 0;
  int32_t shakeDurationX = 0;
  int32_t shakeDurationY = 0;
  int32_t shakeOffsetX = 0;
  int32_t shakeOffsetY = 0;
  int32_t shakeDirectionX = 0;
  int32_t shakeDirectionY = 0;
  std::vector<int32_t> reservedValues;
  std::vector<TileSet> tileSets = InitTileSetList();
  int32_t zoomTargetX = 0;
  int32_t zoomStartX = 0;
  int32_t zoomTargetY = 0;
  int32_t zoomStartY = 0;
  int32_t zoomTarget = 100;  // percent
  int32_t zoomStart = 100;
  int32_t zoomFrames = 0;
  int32_t zoomRemaining = 0;
  int32_t zoomCurrentX = 0;
  int32_t zoomCurrentY = 0;
  int32_t zoomCurrent = 100;
  std::map<std::string, int32_t> eventNameIndex;  // event name -> id
  mutable EventOccupancy occupancy;

  // Default tileset and 20 x 15 map, then Reset.
  Game_Map();

  // No map; scroll, zoom, shake and frame counter cleared; events and
  // runners released. Map data, tileset, chip tables, loop flags, the
  // scroll request and the name index stay.
  void Reset();
  // Loads map `mapId` with its tileset, chip tables, events, runners,
  // panorama and loop settings. A map file that cannot be read ends the
  // program (main state word -1).
  void LoadMap(int32_t mapId);
  // Replaces only the tile layers with those of the map file.
  void ReloadTileLayers(int32_t mapId);
  // Starts the map's BGM and BGS.
  void PlayMapSounds();
  // Re-evaluates every event's page and every runner's trigger.
  void RefreshEvents();
  int32_t Width() const { return mapData.header.width; }
  int32_t Height() const { return mapData.header.height; }

  // Tiles and passability (precise coordinates).
  int32_t TileChipAt(int32_t x, int32_t y, unsigned layer) const;
  bool CanPassTile(int32_t x, int32_t y, int32_t direction, int32_t spare, int32_t moveUnit, bool tall) const;
  // Both tile tests of a step: leaving (x, y) in `direction` and entering
  // (toX, toY) from the opposite side (10 - direction).
  [[gnu::always_inline]] bool CanPassStep(int32_t x, int32_t y, int32_t toX, int32_t toY, int32_t direction,
                                          int32_t moveUnit, bool tall) const {
    const PassageTable* table = CurrentPassage();
    if (table == nullptr) return CanPassStepSlowly(x, y, toX, toY, direction, moveUnit, tall);
    return PassStepOnTable(*table, x, y, toX, toY, direction, moveUnit, tall);
  }
  // What IsPassable's short path reads: the passage table's steps bits
  // and the occupancy's near counts of the columns x rows (2W x 2H)
  // precise positions, column by column (x * rows + y).
  struct StepView {
    const uint8_t* steps;
    const uint8_t* near;
    uint32_t columns;
    uint32_t rows;
  };
  // The view when the passage table and the occupancy index are current
  // as last found (a few compares, and a map with cells); otherwise false:
  // take the general path, which brings them up to date.
  [[gnu::always_inline]] bool CurrentStepView(StepView& view) const {
    if (!CachesCurrent()) return false;
    view = StepView{passage.steps.data(), occupancy.near.data(), 2 * static_cast<uint32_t>(cacheKey_.width),
                    2 * static_cast<uint32_t>(cacheKey_.height)};
    return true;
  }
  bool IsCellPassable(int32_t x, int32_t y) const;
  bool IsCounterAt(int32_t x, int32_t y) const;
  uint8_t TileTagAt(int32_t x, int32_t y) const;
  // The flags of a chip; 0 for an index outside the chip flags.
  int32_t ChipFlagsOf(int32_t chip) const;
  // The chip flags, by chip. Written only through the setters below, which
  // keep the passage table right.
  const std::vector<int32_t>& ChipFlags() const { return chipFlags_; }
  void SetChipFlags(std::vector<int32_t> flags) {
    chipFlags_ = std::move(flags);
    ForgetPassage();
  }
  // Sets the flags of one chip; an index outside the table is ignored. A
  // change of bits that passability never reads (counter, row priority,
  // feet through) keeps the passage table.
  void SetChipFlag(size_t chip, int32_t flags) {
    if (chip >= chipFlags_.size() || chipFlags_[chip] == flags) return;
    constexpr int32_t kPassageBits = kChipWall | kChipAbove | kChipQuarterMode | kChipPassBelow;
    if (((chipFlags_[chip] ^ flags) & kPassageBits) != 0) ForgetPassage();
    chipFlags_[chip] = flags;
  }
  // Grows the table to `count` chips (new chips get no flags).
  void GrowChipFlags(size_t count) {
    if (chipFlags_.size() >= count) return;
    chipFlags_.resize(count, 0);
    ForgetPassage();
  }
  // The tag of a chip; 0 for an index outside chipTags.
  uint8_t ChipTagOf(int32_t chip) const;

  // The occupancy index of the events: rebuilt at the next query.
  void InvalidateOccupancy() const {
    occupancy.valid = false;
    cacheKey_.tileChanges = 0;
  }
  // Refiles event `index` after its position changed.
  void NoteEventMoved(size_t index) const;

  // Calls visit(event index) for every event filed under the nine half
  // cells (x - 1 .. x + 1, y - 1 .. y + 1), each wrapped into the map,
  // column by column; stops early when visit returns true and then returns
  // true.
  template <typename Visit>
  bool AnyEventAround(int32_t x, int32_t y, Visit&& visit) const {
    EnsureOccupancy();
    const int32_t columns = occupancy.columns, rows = occupancy.rows;
    if (columns <= 0 || rows <= 0) return false;
    const uint8_t* column =
        occupancy.near.data() + static_cast<size_t>(WrapIndex(x, columns)) * static_cast<size_t>(rows);
    if (column[WrapIndex(y - 1, rows)] == 0 && column[WrapIndex(y, rows)] == 0) return false;
    return VisitEventsAround(x, y, visit);
  }

  // Requests a scroll by dx, dy quarter pixels at speed 0..8.
  void StartScroll(int32_t dx, int32_t dy, int32_t speed);
  // One frame of both shake axes.
  void UpdateShake();
  // The per-frame map update.
  void Update();

  // The map's save section (tiles stored as one -1 when doNotSaveTiles is
  // set). ReadSave: loadMap loads the saved map first and lays the events'
  // records over the fresh events; false after a read past the data.
  bool WriteSave(int32_t doNotSaveTiles) const;
  bool ReadSave(bool loadMap);

 private:
  std::vector<int32_t> chipFlags_;
  mutable PassageTable passage;

  friend struct Game_Character;

  // IsPassable's tile tests of a step (CanPassStep) when its short path
  // could not be taken: the passage table and the occupancy index are
  // brought up to date and found current for the short path's next test.
  bool CanPassStepRefreshing(int32_t x, int32_t y, int32_t toX, int32_t toY, int32_t direction, int32_t moveUnit,
                             bool tall) const {
    if (!RefreshCaches()) return CanPassStepSlowly(x, y, toX, toY, direction, moveUnit, tall);
    return PassStepOnTable(passage, x, y, toX, toY, direction, moveUnit, tall);
  }

  // What the passage table and the occupancy index were last found
  // current against; IsPassable's short path finds the same and trusts
  // both. Any
  // tile layer written, copied or destroyed since moves TileLayer::Changes
  // on; the header's size, the layer array and the event array are
  // compared as well; everything else that changes either (chip flags, an
  // event list refilled in place) clears `tileChanges`.
  struct CacheKey {
    uint64_t tileChanges = 0;  // 0: not current (Changes() is never 0)
    int32_t width = 0;
    int32_t height = 0;
    const TileLayer* layers = nullptr;
    const Game_Event* eventsBegin = nullptr;
    const Game_Event* eventsEnd = nullptr;
  };
  mutable CacheKey cacheKey_;

  [[gnu::always_inline]] bool CachesCurrent() const {
    const CacheKey& k = cacheKey_;
    return k.tileChanges == TileLayer::Changes() && k.width == mapData.header.width &&
           k.height == mapData.header.height && k.layers == mapData.tileLayers.data() &&
           k.eventsBegin == events.data() && k.eventsEnd == std::to_address(events.end());
  }
  // Brings the passage table and the occupancy index up to date and
  // records the key; false when the map has no passage table.
  bool RefreshCaches() const;
  void ForgetPassage() const {
    passage.valid = false;
    cacheKey_.tileChanges = 0;
  }

  // The passage table, brought up to date first; nullptr when the map's
  // size has no cells or more cells than its layers hold (the tests then
  // read the layers directly).
  const PassageTable* CurrentPassage() const {
    const PassageTable& t = passage;
    const auto& layers = mapData.tileLayers;
    if (t.valid && layers.size() == 3 && t.width == Width() && t.height == Height()) {
      if (t.layers[0] == layers[0].Revision() && t.layers[1] == layers[1].Revision() &&
          t.layers[2] == layers[2].Revision()) {
        return &t;
      }
      return UpdatePassage();
    }
    return RebuildPassage();
  }
  // The steps bits of a move unit and direction (StepBitTable), 0 for the
  // pairs the steps do not hold.
  static uint32_t StepBitsOf(int32_t direction, int32_t moveUnit) {
    using passage_detail::BlockingTable;
    if (static_cast<uint32_t>(moveUnit) >= static_cast<uint32_t>(BlockingTable::kUnits) ||
        static_cast<uint32_t>(direction) >= static_cast<uint32_t>(BlockingTable::kDirections)) {
      return 0;
    }
    return passage_detail::kStepBitTable.bits[moveUnit][direction];
  }
  // The index of precise (x, y) in the table's steps and the occupancy's
  // half cells (wrapped into the map), after the edge test of the tile
  // test: false outside the map on an axis that does not loop.
  [[gnu::always_inline]] bool PositionIndex(int32_t x, int32_t y, bool tall, int32_t columns, int32_t rows,
                                            size_t& at) const {
    using passage_detail::WrapHalf;
    if (loopHorizontal == 0 && static_cast<uint32_t>(x) >= static_cast<uint32_t>(columns - 1)) return false;
    if (loopVertical == 0 && (y < (tall ? -1 : 0) || y >= rows - 1)) return false;
    at = size_t{WrapHalf(x, columns)} * static_cast<uint32_t>(rows) + WrapHalf(y, rows);
    return true;
  }
  // Both tile tests of a step on a current passage table.
  [[gnu::always_inline]] bool PassStepOnTable(const PassageTable& table, int32_t x, int32_t y, int32_t toX, int32_t toY,
                                              int32_t direction, int32_t moveUnit, bool tall) const {
    using passage_detail::kBlockingTable;
    const uint32_t bits = StepBitsOf(direction, moveUnit);
    if (bits != 0) {
      const int32_t columns = 2 * table.width, rows = 2 * table.height;
      size_t from = 0, to = 0;
      if (!PositionIndex(x, y, tall, columns, rows, from) || !PositionIndex(toX, toY, tall, columns, rows, to)) {
        return false;
      }
      return ((table.steps[from] & bits) | (table.steps[to] & (bits >> 8))) == 0;
    }
    // direction and 10 - direction both lie in 0 .. 10, or neither does.
    if (static_cast<uint32_t>(moveUnit) >= static_cast<uint32_t>(passage_detail::BlockingTable::kUnits) ||
        static_cast<uint32_t>(direction) >= static_cast<uint32_t>(passage_detail::BlockingTable::kDirections)) {
      return CanPassStepSlowly(x, y, toX, toY, direction, moveUnit, tall);
    }
    const TablePass pass(table, loopHorizontal != 0, loopVertical != 0);
    return pass(x, y, kBlockingTable.bits[direction][moveUnit], tall) &&
           pass(toX, toY, kBlockingTable.bits[10 - direction][moveUnit], tall);
  }
  // CanPassStep on a map without a passage table, or for a direction or
  // move unit past the table of blocking masks.
  bool CanPassStepSlowly(int32_t x, int32_t y, int32_t toX, int32_t toY, int32_t direction, int32_t moveUnit,
                         bool tall) const;
  // Refolds the cells the layers wrote since the table was built, or
  // rebuilds it when a layer cannot name them.
  const PassageTable* UpdatePassage() const;
  const PassageTable* RebuildPassage() const;

  static int32_t WrapIndex(int32_t v, int32_t n) {
    if (v >= 0 && v < n) return v;
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
  }
  // AnyEventAround on a current occupancy index of a map with cells.
  template <typename Visit>
  bool VisitEventsAround(int32_t x, int32_t y, Visit&& visit) const {
    const int32_t columns = occupancy.columns, rows = occupancy.rows;
    const int32_t cy[3] = {WrapIndex(y - 1, rows), WrapIndex(y, rows), WrapIndex(y + 1, rows)};
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t* column =
          occupancy.head.data() + static_cast<size_t>(WrapIndex(x + dx, columns)) * static_cast<size_t>(rows);
      for (int32_t row : cy) {
        for (int32_t i = column[row]; i >= 0; i = occupancy.next[static_cast<size_t>(i)]) {
          if (visit(static_cast<size_t>(i))) return true;
        }
      }
    }
    return false;
  }
  // Adds `delta` to the near counts of the half cells whose windows hold
  // half cell `at` (a count at 255 stays there).
  void CountNear(int32_t at, int32_t delta) const;
  void EnsureOccupancy() const {
    const EventOccupancy& o = occupancy;
    if (!o.valid || o.columns != 2 * Width() || o.rows != 2 * Height() || o.eventsBegin != events.data() ||
        o.eventsEnd != std::to_address(events.end())) {
      RebuildOccupancy();
    }
  }
  void RebuildOccupancy() const;
};

extern Game_Map gMap;

// Replaces gMap with a newly constructed map (every start of a game, and
// tests).
void RebuildMap();
