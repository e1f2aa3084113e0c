// The sound manager's operations that the map's music uses. The sound
// manager installs them at start-up; until then (and in tests that install
// nothing) they do nothing: PlaySoundFile answers -10 (nothing to play) and
// the volumes read 100.
#pragma once

#include <cstdint>
#include <string>

struct MapSoundSeams {
  // PlaySound(kind 0 BGM / 1 BGS / 2 SE, id, fade, position, tag).
  void (*PlaySound)(int32_t kind, int32_t id, int32_t fade, int32_t position, int32_t tag) = nullptr;
  // PlaySoundFile(kind, fade, item3, volume, tempo, position, file name):
  // a spare-row id to play, -1 (no name) or -10 (nothing more to do).
  int32_t (*PlaySoundFile)(int32_t kind, int32_t fade, int32_t item3, int32_t volume, int32_t tempo, int32_t position,
                           const std::string& name) = nullptr;
  // gBgmBaseVolume (kind 0) and gBgsBaseVolume (kind 1).
  int32_t (*BaseVolume)(int32_t kind) = nullptr;
  void (*SetBaseVolume)(int32_t kind, int32_t volume) = nullptr;
  // gSoundFileVolume: the volume of the last PlaySoundFile request.
  int32_t (*SoundFileVolume)() = nullptr;
  // Settles the current BGM (0) or BGS (1) at a map's volume so that it
  // takes effect at the next sound update: fade-in-from = the kind's volume,
  // fade length 1, fade 0, then the kind's volume = applied x the
  // Game_System correction / 100.
  void (*SettleMapVolume)(int32_t kind, int32_t appliedVolume) = nullptr;
  // SoundManager::Reset of gSound.
  void (*ResetSoundManager)() = nullptr;
};
void SetMapSoundSeams(const MapSoundSeams& seams);
const MapSoundSeams& GetMapSoundSeams();
