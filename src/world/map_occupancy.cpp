// The occupancy index of the map events by half cell.
#include <cstddef>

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
  o.occupied.clear();
  o.valid = true;
  if (columns <= 0 || rows <= 0) return;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  o.head.assign(cells, -1);
  o.occupied.assign(cells / 64 + 2, 0);
  // Filed from the last to the first, so each list runs in list order.
  for (size_t i = events.size(); i-- > 0;) {
    const Game_Character& e = events[i];
    const int32_t c = WrapIndex(e.x, columns) * rows + WrapIndex(e.y, rows);
    o.cell[i] = c;
    o.next[i] = o.head[static_cast<size_t>(c)];
    o.head[static_cast<size_t>(c)] = static_cast<int32_t>(i);
    o.occupied[static_cast<size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
  }
}

void Game_Map::NoteEventMoved(size_t index) const {
  EventOccupancy& o = occupancy;
  if (!o.valid || index >= o.next.size() || index >= events.size() || o.columns <= 0 || o.rows <= 0) return;
  const Game_Character& e = events[index];
  const int32_t c = WrapIndex(e.x, o.columns) * o.rows + WrapIndex(e.y, o.rows);
  const int32_t old = o.cell[index];
  if (c == old) return;
  // Unlink from the old list.
  int32_t* link = &o.head[static_cast<size_t>(old)];
  while (*link >= 0 && *link != static_cast<int32_t>(index)) link = &o.next[static_cast<size_t>(*link)];
  if (*link == static_cast<int32_t>(index)) *link = o.next[index];
  if (o.head[static_cast<size_t>(old)] < 0) o.occupied[static_cast<size_t>(old) >> 6] &= ~(uint64_t{1} << (old & 63));
  // Link into the new list in list order, so the order of visits matches
  // a scan of the event list.
  link = &o.head[static_cast<size_t>(c)];
  while (*link >= 0 && *link < static_cast<int32_t>(index)) link = &o.next[static_cast<size_t>(*link)];
  o.next[index] = *link;
  *link = static_cast<int32_t>(index);
  o.occupied[static_cast<size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
  o.cell[index] = c;
}
