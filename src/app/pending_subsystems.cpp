#include "app/pending_subsystems.h"

void ConstructSoundManager() {}

void PlatformSetOldVolumeCurve(int32_t /*old*/) {}
void LoadMidiLibrary() {}
void OpenDebugWindow() {}

void PlaySound(int32_t /*kind*/, int32_t /*id*/, int32_t /*fade*/, int32_t /*position*/, int32_t /*tag*/) {}
void PlatformDeleteAllSounds(int32_t /*keepLog*/) {}
void RebuildSoundManager() {}
void SizeSoundTables() {}

void CloseDebugWindow() {}
void ClearMidiList() {}
