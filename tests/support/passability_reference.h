// The tile passability test read chip by chip, straight from the layers
// and the chip flags, with nothing cached: the reference that the map's
// own test (which folds each cell into a cached passage word) must match
// after every kind of write to the tiles and the chip flags.
#pragma once

#include <cstdint>
#include <string>

struct Game_Map;
struct Game_Character;

bool PassTileChipByChip(const Game_Map& map, int32_t x, int32_t y, int32_t direction, int32_t moveUnit, bool tall);
// The cell test (IsCellPassable) read the same way.
bool CellPassableChipByChip(const Game_Map& map, int32_t x, int32_t y);

// Compares map.CanPassTile and map.CanPassStep with the reference at every
// precise position of the map and a ring around it, every direction value
// 0 .. 10, move units 0 .. 2, short and tall, and map.IsCellPassable at
// every such position: the first disagreement, or "" when there is none.
// Both answers of the tile test must occur, so that an all-blocked or
// all-open map cannot agree by accident.
std::string PassabilityMismatch(const Game_Map& map);

// Game_Character::IsPassable on gMap read without the map's indexes: the
// tile tests chip by chip and every map event of the list looked at in
// list order (the events in the three columns around the target whose row
// meets it), then the player.
bool IsPassableByScan(const Game_Character& c, int32_t x, int32_t y, int32_t direction);
