// The occupancy index of the map events by half cell.
#include <cstddef>
#include <memory>

#include "world/game_map.h"

void Game_Map::RebuildOccupancy() const {
  const int32_t columns = 2 * Width();
  const int32_t rows = 2 * Height();
  EventOccupancy& o = occupancy;
  o.columns = columns;
  o.rows = rows;
  o.next.assign(events.size(), -1);
  o.cell.assign(events.size(), -1);
  o.head.clear();
  o.near.clear();
  o.eventsBegin = events.data();
  o.eventsEnd = std::to_address(events.end());
  o.valid = true;
  if (columns <= 0 || rows <= 0) return;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  o.head.assign(cells, -1);
  o.near.assign(cells, 0);
  // Filed from the last to the first, so each list runs in list order.
  for (size_t i = events.size(); i-- > 0;) {
    const Game_Character& e = events[i];
    const int32_t c = WrapIndex(e.x, columns) * rows + WrapIndex(e.y, rows);
    o.cell[i] = c;
    o.next[i] = o.head[static_cast<size_t>(c)];
    o.head[static_cast<size_t>(c)] = static_cast<int32_t>(i);
    CountNear(c, 1);
  }
}

void Game_Map::CountNear(int32_t at, int32_t delta) const {
  EventOccupancy& o = occupancy;
  const int32_t column = at / o.rows;
  const int32_t row = at % o.rows;
  const int32_t rows[2] = {WrapIndex(row - 1, o.rows), row};
  for (int32_t dx = -1; dx <= 1; ++dx) {
    uint8_t* near =
        o.near.data() + static_cast<size_t>(WrapIndex(column + dx, o.columns)) * static_cast<size_t>(o.rows);
    for (int32_t r : rows) {
      uint8_t& n = near[static_cast<size_t>(r)];
      if (n != 255) n = static_cast<uint8_t>(n + delta);
    }
  }
}

void Game_Map::NoteEventMoved(size_t index) const {
  EventOccupancy& o = occupancy;
  // An index built for another event array is left for the rebuild.
  if (!o.valid || o.eventsBegin != events.data() || index >= o.next.size() || index >= events.size() ||
      o.columns <= 0 || o.rows <= 0) {
    return;
  }
  const Game_Character& e = events[index];
  const int32_t c = WrapIndex(e.x, o.columns) * o.rows + WrapIndex(e.y, o.rows);
  const int32_t old = o.cell[index];
  if (c == old) return;
  // Unlink from the old list.
  int32_t* link = &o.head[static_cast<size_t>(old)];
  while (*link >= 0 && *link != static_cast<int32_t>(index)) link = &o.next[static_cast<size_t>(*link)];
  if (*link == static_cast<int32_t>(index)) *link = o.next[index];
  CountNear(old, -1);
  // Link into the new list in list order, so the order of visits matches
  // a scan of the event list.
  link = &o.head[static_cast<size_t>(c)];
  while (*link >= 0 && *link < static_cast<int32_t>(index)) link = &o.next[static_cast<size_t>(*link)];
  o.next[index] = *link;
  *link = static_cast<int32_t>(index);
  CountNear(c, 1);
  o.cell[index] = c;
}
