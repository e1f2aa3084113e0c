// What the sound manager's files share: System Database rows of the sound
// types, the settings gate, reports and whole-file reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound_manager.h"

namespace sound_detail {

// Item `item` of row `id` of sound kind `kind` (System Database type kind + 1).
int32_t RowNumber(int32_t kind, int32_t id, int32_t item);
std::string RowText(int32_t kind, int32_t id, int32_t item);
int32_t RowCount(int32_t kind);
// Game.ini's SEandBGM lets BGM and BGS (kind 0, 1) or SE (kind 2) sound.
bool KindAllowed(int32_t kind);
// midiFlags[id], or null when the id lies outside the table.
int32_t* MidiFlag(int32_t id);
// The path ends in ".mid" or ".MID" (starting 4 or 5 characters before the end).
bool EndsLikeMidi(const std::string& path);
bool ContainsMidi(const std::string& name);
// Reads a whole file through the data-file layer; false when it cannot be opened.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& bytes);
// A request the sound tables cannot hold (an id outside them): reported and
// skipped.
void ReportBadSoundIndex(int32_t kind, int32_t id);
// The platform volume of a percent.
int32_t PlatformVolume(double percent);
// The own rate of a sound handle; 0 for a handle the manager has not
// recorded (no sound playing), without adding an entry for it.
int32_t OwnFrequency(int32_t handle);
int32_t LoopStartOf(int32_t handle);
int32_t LoopEndOf(int32_t handle);
// The manager takes a sound it made: it owns it from here on.
LoadedSound& KeepSound(int32_t handle);
// Deletes a sound the manager owns and what it knows of it; nothing for a
// handle it does not own (any more).
void ReleaseSound(int32_t handle);
// MIDI master volumes of a fade.
int32_t MidiFadeOutVolume(int32_t c, int32_t length);
int32_t MidiFadeInVolume(int32_t c, int32_t length);

// One background kind, BGM (0) or BGS (1): the manager's fields of that
// kind, the Game_System entries that follow it and its base volume. The
// steps both kinds take work on this view; what only one of them does
// stays with it.
struct BackgroundSound {
  int32_t kind;
  int32_t& handle;
  int32_t& prevHandle;  // the sound fading out
  int32_t& fade;
  int32_t& fadeLength;
  int32_t& fadeOutFrom;
  int32_t& fadeInFrom;
  int32_t& volume;
  int32_t& tempo;
  int32_t& baseVolume;             // gBgmBaseVolume or gBgsBaseVolume
  int32_t& current;                // Game_System's current id, -1 none
  std::string& currentFile;        // Game_System's current file name
  std::array<int32_t, 3>& played;  // Game_System's playing volume, tempo, item 3
  const int32_t& percent;          // Game_System's volume correction
};
BackgroundSound Background(int32_t kind);

}  // namespace sound_detail
