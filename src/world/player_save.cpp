// The player's section of a save file: its character record, five
// followers, the formation flag and the step and pixel trails.
#include <algorithm>

#include "data/files/save_buffer.h"
#include "state/save_section_reader.h"
#include "world/game_player.h"

// Writes the character record, then exactly kFollowerCount follower records. Missing followers are
// filled from a default character. Then come the two flag bytes, the counted step history and the
// pixel-trail pairs.
bool Game_Player::WriteSave() const {
  const Game_Player& player = *this;
  Game_Character::WriteSave();
  SaveWriteInt32(Game_Player::kFollowerCount);
  static const Game_Character kDefaultFollower;
  for (size_t k = 0; k < static_cast<size_t>(Game_Player::kFollowerCount); ++k) {
    (k < player.followers.size() ? player.followers[k] : kDefaultFollower).WriteSave();
  }
  SaveWriteByte(player.formationMode);
  SaveWriteByte(player.stepsChanged);
  SaveWriteInt32(static_cast<int32_t>(player.stepHistory.size()));
  for (int32_t step : player.stepHistory) SaveWriteInt32(step);
  // Only as many pairs as the shorter trail holds are written. The count then matches the pairs,
  // so ReadSave stays in step.
  size_t pairs = std::min(player.pixelTrackX.size(), player.pixelTrackY.size());
  SaveWriteInt32(static_cast<int32_t>(pairs));
  for (size_t k = 0; k < pairs; ++k) {
    SaveWriteInt32(player.pixelTrackX[k]);
    SaveWriteInt32(player.pixelTrackY[k]);
  }
  return true;
}

// Reads in WriteSave's order and fails at the first failed character record or reader error.
bool Game_Player::ReadSave() {
  Game_Player& player = *this;
  if (!Game_Character::ReadSave()) return false;
  SaveSectionReader r;
  int32_t followers = 0;
  r.Count(followers, INT32_MAX, 1);
  if (!r.ok()) return false;
  // Exactly five followers stay: missing ones keep their defaults, extra
  // records are read and dropped.
  const Game_Player fresh;
  player.followers.resize(static_cast<size_t>(kFollowerCount));
  for (int32_t k = 0; k < followers; ++k) {
    if (k < kFollowerCount) {
      if (!player.followers[static_cast<size_t>(k)].ReadSave()) return false;
    } else {
      Game_Character extra;
      if (!extra.ReadSave()) return false;
    }
  }
  for (int32_t k = followers; k < kFollowerCount; ++k) {
    player.followers[static_cast<size_t>(k)] = fresh.followers[static_cast<size_t>(k)];
  }
  // The chained reads are judged together by the following r.ok().
  r.Byte(player.formationMode).Byte(player.stepsChanged);
  int32_t steps = 0;
  r.Count(steps, INT32_MAX, 4);
  if (!r.ok()) return false;
  // The step history is replaced wholesale: count zeros, then each one read.
  player.stepHistory.assign(static_cast<size_t>(steps), 0);
  for (int32_t& step : player.stepHistory) r.Int32(step);
  // Saves of format version below 138 hold no trails. The player's current trails are then left
  // untouched.
  if (gSaveVersion >= 138) {
    int32_t pairs = 0;
    r.Count(pairs, INT32_MAX, 8);
    if (!r.ok()) return false;
    player.pixelTrackX.assign(static_cast<size_t>(pairs), 0);
    player.pixelTrackY.assign(static_cast<size_t>(pairs), 0);
    for (size_t k = 0; k < static_cast<size_t>(pairs); ++k) r.Int32(player.pixelTrackX[k]).Int32(player.pixelTrackY[k]);
  }
  // A failure in any later Int32 read shows only here.
  return r.ok();
}
