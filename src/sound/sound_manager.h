// The sound manager (gSound): every loaded BGM, BGS and SE, the per-kind
// caches keyed by System Database id, fades, the SE list and the MIDI song
// table. Kinds: 0 BGM, 1 BGS, 2 SE; kind k is System Database type k + 1.
// A service below the windows, the world and the interpreter, which all
// call it. Handles are platform sound handles; 0 means none in this record.
// The manager owns every sound it loads or duplicates in `sounds`; the other
// tables and fields name them by handle.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/owned_handle.h"

// A sound the manager loaded (or an SE duplicate it plays), with what the
// manager knows of it; 0 where the file says nothing.
struct LoadedSound {
  OwnedHandle handle;
  int32_t frequency = 0;  // the own rate in Hz
  int32_t loopStart = 0;  // LOOPSTART
  int32_t loopEnd = 0;    // LOOPSTART + LOOPLENGTH
};

struct SoundManager {
  SoundManager();
  // Deletes every platform sound (the outer reset loop's fresh manager
  // leaves none behind).
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;
  SoundManager& operator=(SoundManager&&) = default;
  void Reset();

  std::array<std::map<int32_t, int32_t>, 3> cache;  // id -> handle
  std::map<int32_t, LoadedSound> sounds;            // handle -> the sound
  int32_t bgmPrevHandle = 0, bgmHandle = 0;
  int32_t bgsPrevHandle = 0, bgsHandle = 0;
  int32_t bgmFade = -1, bgsFade = -1;
  int32_t bgmFadeLength = -1, bgsFadeLength = -1;
  int32_t bgmVolume = 100, bgsVolume = 100;
  int32_t bgmTempo = 100, bgsTempo = 100;
  int32_t bgmFadeOutFrom = 0, bgsFadeOutFrom = 0;
  int32_t bgmFadeInFrom = 0, bgsFadeInFrom = 0;
  std::vector<int32_t> seHandles, seDelays, seTags;
  std::vector<int32_t> midiFlags;  // per BGM id: 1 MIDI, -1 MIDI file missing, 0 sound file
  uint8_t bgmIsMidi = 0, prevBgmIsMidi = 0;
  uint8_t midiPrepared = 0;
  int32_t midiSong = 0;
  std::vector<int32_t> replacedSe;
  double volumeFactor = 2.5;
};

extern SoundManager gSound;
// Sounds loaded by file name: data path -> handle; map 0 BGM and BGS, map 1 SE.
extern std::array<std::map<std::string, int32_t>, 2> gSoundFileHandles;
extern int32_t gBgmBaseVolume, gBgsBaseVolume, gSoundFileVolume;
extern uint8_t gMidiPaused;
// The first spare row of sound types 1, 2 and 3 (the rows after the
// database's own, for sounds loaded by name) and the next spare row to use.
extern std::array<int32_t, 3> gSoundSpareStart;
extern std::array<int32_t, 3> gSoundSpareCursor;

// The manager's entry `handle` of kind k is the cache entry; an absent id
// reads as 0 without being inserted by these helpers' callers' lookups.
bool LoadDbSound(int32_t kind, int32_t id);
bool UnloadSound(int32_t kind, int32_t id);
void ReleaseOldSound(int32_t kind, int32_t handle);
bool ReleaseSoundCache(bool all);
void RegisterMidiSongs();
// The loop tags of the first 1000 bytes of a file ("LOOPSTART=" and
// "LOOPLENGTH=" with their digits).
void ReadLoopTags(LoadedSound& sound, const uint8_t* bytes, size_t size);
void SizeSoundTables();
// A live load: the three SE lists and the replaced SE emptied.
void ClearSoundPlayingLists();
// The outer reset loop's sound step: everything stopped, the platform's
// sounds deleted, a fresh manager installed and sized.
void RebuildSoundManager();

// PlaySound(kind, id, fade, position, tag): id -1 (or 65535) stops; fade is
// the BGM/BGS fade length or the SE delay in frames.
void PlaySound(int32_t kind, int32_t id, int32_t fade, int32_t position, int32_t tag);
void UpdateSounds();
void StopSe(int32_t tag);
void PlaySystemSe(int32_t id);
// The volume and tempo system variables.
void SetBgmVolume(int32_t volume);
void SetBgsVolume(int32_t volume);
void SetBgmTempo(int32_t tempo);
void SetBgsTempo(int32_t tempo);
// The live Game_System's corrections (the system variables' reapply step).
void ReapplyBgmCorrection();
void ReapplyBgsCorrection();

// Sounds by file name: a spare-row id to play, -1 (no file name) or -10
// (nothing more to do).
int32_t PlaySoundFile(int32_t kind, int32_t fade, int32_t item3, int32_t volume, int32_t tempo, int32_t position,
                      const std::string& name);
void LoadNamedSound(int32_t kind, int32_t slot, const std::string& name);
// Settles the current BGM (0) or BGS (1) at a map's volume, taking effect at
// the next update: fade-in-from = the kind's volume, fade length 1, fade 0,
// then the kind's volume = applied x the Game_System correction / 100.
void SettleMapVolume(int32_t kind, int32_t appliedVolume);

// What the variable operation+ command reads of the playing BGM (kind 0) or
// BGS (1): its System Database number when below the type's row count, else
// -1; its play position in ms, -1 without a sound; its length in ms, -1
// without one.
int32_t PlayingSoundNumber(int32_t kind);
int32_t PlayingSoundPositionMs(int32_t kind);
int32_t PlayingSoundLengthMs(int32_t kind);

// The length in milliseconds of a sound file (a game path), -1 when it
// cannot be loaded.
int32_t SoundFileLengthMs(const std::string& path);
