// Steps of the frame loop, the frame update, the place transfer and the
// error screen that belong to subsystems built later (windows,
// sound, pictures, far view, map drawing, download, function keys, title
// bar, debug window, character drawing). Each is a function that does
// nothing yet but tell the frame-step observer that it ran; the subsystem
// that builds the operation replaces the body (or removes the function and
// points its caller at the real one).
#pragma once

#include <cstdint>
#include <string>


// Told the name of every frame step as it runs (the steps of the frame
// update and of the frame loop, real or pending). Null = no observer.
using FrameStepObserver = void (*)(const char* step);
void SetFrameStepObserver(FrameStepObserver observer);
void NoteFrameStep(const char* step);

// Sound: MIDI playback stopped, every SE stopped, the sound cache released
// (1 = all, 0 = those not playing), per-frame fades.
void StopMidiPlayback();
void StopAllSe(int32_t fade);
void ReleaseSoundCache(uint8_t all);
void UpdateSounds();
// Loads a sound played by file name into a spare row (LoadNamedSound) and
// gives the handle the sound manager caches for it.
int32_t LoadNamedSound(int32_t kind, int32_t row, const std::string& fileName);
// The debug window.
void RefreshDebugWindow();

