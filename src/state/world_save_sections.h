// The picture-list section of a save file.
#pragma once

#include <cstdint>

struct Game_Pictures;

// The picture-list section: the 16-bit record count, then the records.
bool WritePictureListSave(const Game_Pictures& pictures);
// Reads the section into a cleared list; live: the list is the running
// game's (images are loaded and texts measured).
bool ReadPictureListSave(Game_Pictures& pictures, bool live);
