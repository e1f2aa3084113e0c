// The picture-list section of a save file, kept by the save system until
// the picture subsystem takes it over with its own section writer and
// reader. The picture list holds no pictures yet, so its section is the
// 16-bit count alone.
#pragma once

#include <cstdint>

// What a game state keeps of its picture list until the picture subsystem
// provides the list itself: the list is always empty.
struct SavedPictureList {
  int32_t count = 0;
  // Empties the list (the image cache is the picture subsystem's).
  void Clear() { count = 0; }
};

// The picture-list section: the 16-bit record count, then the records.
bool WritePictureListSave(const SavedPictureList& pictures);
// A list of records cannot be read back until the picture records exist: a
// positive count marks the buffer as overflowing (the file counts as
// damaged); a negative count fails as the list reader does.
bool ReadPictureListSave(SavedPictureList& pictures);
