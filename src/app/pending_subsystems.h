// Operations of start-up, the outer loop and shutdown that belong to
// subsystems not built yet (sound and MIDI, pictures, the graphic cache, the
// debug window, the internet download, the graphics restore). Each does
// nothing yet; the subsystem that builds the operation replaces the body
// (or removes the function and points its caller at the real one). The
// frame loop's own pending steps are in app/frame_pending.h.
#pragma once

#include <cstdint>

// Program globals of those subsystems, built in ConstructProgramGlobals.
void ConstructSoundManager();    // gSound and the sound manager's maps

// Start-up.
void PlatformSetOldVolumeCurve(int32_t old);
// Loads the outside MIDI library when it is not loaded and opens the output
// device; clears gMidiLoaded when the library is missing.
void LoadMidiLibrary();
void OpenDebugWindow();

// The outer loop.
void PlaySound(int32_t kind, int32_t id, int32_t fade, int32_t position, int32_t tag);
void PlatformDeleteAllSounds(int32_t keepLog);
void RebuildSoundManager();  // a freshly constructed SoundManager assigned to gSound
void SizeSoundTables();

// Shutdown.
void CloseDebugWindow();
void ClearMidiList();  // MidiLibrary::ClearList
