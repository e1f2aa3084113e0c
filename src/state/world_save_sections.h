// The map, player and picture-list sections of a save file, kept by the save
// system until the map, character and picture subsystems take them over with
// their own section writers and readers. The bytes are those of the final
// sections; the picture list holds no pictures yet, so its section is the
// 16-bit count alone.
#pragma once

#include <cstdint>

struct Game_Map;
struct Game_Player;

// What a game state keeps of its picture list until the picture subsystem
// provides the list itself: the list is always empty.
struct SavedPictureList {
  int32_t count = 0;
  // Empties the list (the image cache is the picture subsystem's).
  void Clear() { count = 0; }
};

// The map section. doNotSaveTiles is the saved system state's setting: the
// tiles are then stored as a single -1.
bool WriteMapSave(const Game_Map& map, int32_t doNotSaveTiles);
// loadMap (a live load): the saved map is loaded first and the events'
// records are laid over the fresh events; a snapshot read touches no file.
bool ReadMapSave(Game_Map& map, bool loadMap);

// The player's character record, five followers and the trail lists.
bool WritePlayerSave(const Game_Player& player);
bool ReadPlayerSave(Game_Player& player);

// The picture-list section: the 16-bit record count, then the records.
bool WritePictureListSave(const SavedPictureList& pictures);
// A list of records cannot be read back until the picture records exist: a
// positive count marks the buffer as overflowing (the file counts as
// damaged); a negative count fails as the list reader does.
bool ReadPictureListSave(SavedPictureList& pictures);
