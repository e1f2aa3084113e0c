// The map, player and picture-list sections of a save file, kept by the save
// system until the map and character subsystems take them over with their
// own section writers and readers.
#pragma once

#include <cstdint>

struct Game_Map;
struct Game_Player;
struct Game_Pictures;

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
bool WritePictureListSave(const Game_Pictures& pictures);
// Reads the section into a cleared list; live: the list is the running
// game's (images are loaded and texts measured).
bool ReadPictureListSave(Game_Pictures& pictures, bool live);
