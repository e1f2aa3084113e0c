#include "app/pending_subsystems.h"

void ClearGraphicCacheLists() {}
void ConstructSoundManager() {}
void ClearPictureLists() {}
void ResetScreenMask() {}
void ResetDownloadState() {}

void PlatformSetOldVolumeCurve(int32_t /*old*/) {}
void LoadMidiLibrary() {}
void OpenDebugWindow() {}
void RestoreGraphics() {}

void ClearScreenMasks() {}
void ClearPictures(uint8_t /*alsoImageCache*/) {}
void PlaySound(int32_t /*kind*/, int32_t /*id*/, int32_t /*fade*/, int32_t /*position*/, int32_t /*tag*/) {}
void PlatformDeleteAllSounds(int32_t /*keepLog*/) {}
void RebuildSoundManager() {}
void SizeSoundTables() {}

void CloseDebugWindow() {}
void AbortDownload() {}
void ClearMidiList() {}
