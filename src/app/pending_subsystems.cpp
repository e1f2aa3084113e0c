#include "app/pending_subsystems.h"

void ClearGraphicCacheLists() {}
void ClearFontCacheLists() {}
void ClearPictureLists() {}
void ResetScreenMask() {}
void ResetDownloadState() {}

void OpenDebugWindow() {}
void RestoreGraphics() {}

void ClearScreenMasks() {}
void ClearPictures(uint8_t /*alsoImageCache*/) {}
void SetUpFonts() {}
void LoadIcons() {}
void ResetInputState() {}

void CloseDebugWindow() {}
void AbortDownload() {}
