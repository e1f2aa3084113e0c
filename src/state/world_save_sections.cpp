// The picture-list section of a save file.
#include "state/world_save_sections.h"

#include "presentation/game_pictures.h"

bool WritePictureListSave(const Game_Pictures& pictures) { return pictures.WriteSave(); }

bool ReadPictureListSave(Game_Pictures& pictures, bool live) { return pictures.ReadSave(live); }
