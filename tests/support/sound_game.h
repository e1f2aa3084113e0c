// System Database sound types (BGM, BGS, SE) for tests of the sound
// manager, each followed by its ten spare rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundRow {
  std::string file;
  int32_t volume = 0;
  int32_t tempo = 0;
  int32_t item3 = 0;
};

// Puts types 1, 2 and 3 of gSystemDatabase in place (type 0 is kept), ten
// empty spare rows after the given rows, and sets gSoundSpareStart and
// gSoundSpareCursor as start-up does.
void InstallSoundTypes(const std::vector<SoundRow>& bgm, const std::vector<SoundRow>& bgs,
                       const std::vector<SoundRow>& se);
