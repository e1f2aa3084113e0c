#include "app/pending_subsystems.h"

void ClearPictureLists() {}
void ResetScreenMask() {}

void OpenDebugWindow() {}

void ClearScreenMasks() {}
void ClearPictures(uint8_t /*alsoImageCache*/) {}
void ReloadPictureImages(int32_t /*mode*/) {}

void CloseDebugWindow() {}
