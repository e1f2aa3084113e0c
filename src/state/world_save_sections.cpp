// The picture-list section of a save file.
#include "state/world_save_sections.h"

#include "state/save_buffer.h"

bool WritePictureListSave(const SavedPictureList& pictures) {
  SaveWriteInt16(static_cast<int16_t>(pictures.count));
  return true;
}

bool ReadPictureListSave(SavedPictureList& pictures) {
  int16_t count = 0;
  if (!SaveReadInt16(count)) return false;
  if (count < 0) return false;
  if (count > 0) {
    gSaveReadOverflow = 1;
    return false;
  }
  pictures.count = 0;
  return true;
}
