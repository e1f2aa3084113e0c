// The MIDI library: the twelve operations the sound manager, start-up and
// shutdown call, reached through one global each (null while absent, and
// every caller tests it first). LoadMidiLibrary fills them with our own
// player: a General MIDI synthesiser with an installed SoundFont, rendered
// into one mixer voice. Without a SoundFont they stay null and the game runs
// without MIDI.
#pragma once

#include <cstdint>

// Cleared when the MIDI library cannot be loaded; the loaded module.
extern int32_t gMidiLoaded;
extern void* gMidiModule;

using Ggs4OpenDeviceFn = int32_t (*)(int32_t device, int32_t unused);
using Ggs4PlayFn = int32_t (*)(int32_t option, int32_t listNumber, int32_t startMs, int32_t fadeInMs, int32_t keyShift);
using Ggs4StopFn = int32_t (*)(int32_t fadeOutMs);
using Ggs4PauseFn = int32_t (*)();
using Ggs4RestartFn = int32_t (*)();
using Ggs4SetMasterTempoFn = void (*)(float tempo);
using Ggs4SetMasterVolumeFn = void (*)(int32_t volume);
using Ggs4GetPlayerStatusFn = void (*)(void* status, int32_t size);
using Ggs4AddListFromMemoryFn = int32_t (*)(const void* bytes, int32_t size, int32_t option, int32_t listNumber);
using Ggs4DeleteListItemFn = void (*)(int32_t listNumber);
using Ggs4ClearListFn = void (*)();
using Ggs4GetSmfInformationFn = int32_t (*)(void* info, int32_t size, int32_t listNumber);

extern Ggs4OpenDeviceFn GGS4OpenDevice;
extern Ggs4PlayFn GGS4Play;
extern Ggs4StopFn GGS4Stop;
extern Ggs4PauseFn GGS4Pause;
extern Ggs4RestartFn GGS4Restart;
extern Ggs4SetMasterTempoFn GGS4SetMasterTempo;
extern Ggs4SetMasterVolumeFn GGS4SetMasterVolume;
extern Ggs4GetPlayerStatusFn GGS4GetPlayerStatus;
extern Ggs4AddListFromMemoryFn GGS4AddListFromMemory;
extern Ggs4DeleteListItemFn GGS4DeleteListItem;
extern Ggs4ClearListFn GGS4ClearList;
extern Ggs4GetSmfInformationFn GGS4GetSmfInformation;

class MidiLibrary {
 public:
  static MidiLibrary* Instance();
  // 15 when the device operation is absent, else its result.
  int32_t OpenDevice(int32_t device);
  void ClearList();
};

extern MidiLibrary* gMidiLibrary;

// Start-up: fills the entry points when the synthesiser can be made (a
// message box and gMidiLoaded = 0 when it cannot), then opens the device.
void LoadMidiLibrary();
// Every entry point back to null and the synthesiser released (tests,
// shutdown).
void UnloadMidiLibrary();
