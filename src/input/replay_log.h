// The replay log: the eight basic input flags of every frame, compressed
// into runs, opened by the state of the random source at the start. Played
// back after a restart from the title with the same random state, it
// reproduces a stretch of play without anybody at the keys.
//
// Entry codes: 1..249 a run of that many frames with the pattern in the
// value (the recorder writes at most 240); 250 the seed entry written when a
// log is made; 251 a seed check compared during playback; 0 a run that
// playback has used up; 252..255 ignored.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "state/run_state.h"

inline constexpr uint8_t kReplaySeedCode = 250;
inline constexpr uint8_t kReplaySeedCheckCode = 251;
inline constexpr int32_t kReplayLongestRun = 240;
// Seed checks before this entry position are skipped without comparison.
inline constexpr int32_t kReplayFirstCheckedPosition = 10;

struct ReplayLog {
  uint8_t pattern = 0;    // the pattern of the run being recorded
  int32_t runLength = 0;  // frames recorded with it so far (0 = no open run)
  std::vector<uint8_t> codes;
  std::vector<int32_t> values;  // same index as codes
  int32_t position = 0;         // playback: the entry being played
  int32_t playedFrames = 0;     // playback: frames played

  // Empty lists, then one seed entry with the random source's current state
  // (read without advancing it).
  ReplayLog();
  // No entries at all, for the live global before start-up builds it (reads
  // no other global).
  explicit ReplayLog(StaticInitTag) {}

  // Appends the open run, if any, and closes it.
  void FlushRun();
  // One frame's pattern (bit 0..3 the directions, 4..7 the buttons).
  void RecordFrame(uint8_t framePattern);
  // The replay section of a save file: a flag byte; 1 = int32 n and n
  // entries follow (a code byte, then an int32 value for codes 250 and up,
  // one byte otherwise). Any other flag leaves the log as it is. False on a
  // read past the buffer (the overflow flag set) or a count the bytes left
  // cannot hold; the log is then unchanged.
  bool ReadSave();
  // The section as this program writes it: the flag 0 (no replay data).
  static void WriteSave();
};

extern ReplayLog gReplayLog;
extern uint8_t gReplayPlaying;  // playback active
extern uint8_t gReplayEnded;    // playback ran out of entries or was stopped

// One frame of playback from gReplayLog into the eight flags (bit order).
// Runs are counted down in place; when no entry is left the end is reported
// and gReplayEnded set.
void PlayReplayFrame(std::array<uint8_t*, 8> flags);

// Replaces gReplayLog with a new log and clears both flags (tests, start-up).
void ResetReplayLog();
