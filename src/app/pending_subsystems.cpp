#include "app/pending_subsystems.h"

void ClearGraphicCacheLists() {}
void ClearPictureLists() {}
void ResetScreenMask() {}

void OpenDebugWindow() {}
void RestoreGraphics() {}

void ClearScreenMasks() {}
void ClearPictures(uint8_t /*alsoImageCache*/) {}

void CloseDebugWindow() {}
