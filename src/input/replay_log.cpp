/*
 * Records and plays back per-frame input as run-length entries kept in gReplayLog's parallel codes
 * and values lists. RecordFrame extends or closes the open run, and FlushRun appends whatever run
 * is still open. ReadSave replaces both lists from a save and rewinds playback to entry 0.
 * PlayReplayFrame then advances position through the lists, consuming one frame of a run per call
 * and setting gReplayEnded when none remains.
 */
#include "input/replay_log.h"

#include <cstddef>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/save_buffer.h"
#include "state/random_source.h"

ReplayLog gReplayLog{StaticInitTag{}};
uint8_t gReplayPlaying = 0;
uint8_t gReplayEnded = 0;

namespace {

constexpr const char* kSeedDiffersKey = "乱数シードが違います 保存=%d 現在=%d";
constexpr const char* kReplayCompletedKey = "リプレイデータが終了しました";

// The smallest entry in the save file: a code byte and a one-byte value.
constexpr int32_t kSmallestSavedEntry = 2;

// Codes 0 (used-up run), 250, 251 and 252..255 fall outside this range, so playback steps past
// them.
bool IsRunCode(uint8_t code) { return code >= 1 && code <= 249; }

}  // namespace

ReplayLog::ReplayLog() {
  codes.push_back(kReplaySeedCode);
  values.push_back(NextRandom(1));
}

void ReplayLog::FlushRun() {
  if (runLength != 0) {
    codes.push_back(static_cast<uint8_t>(runLength));
    values.push_back(pattern);
  }
  pattern = 0;
  runLength = 0;
}

void ReplayLog::RecordFrame(uint8_t framePattern) {
  // From an empty run, patterns 5, 5, 7 give: 5 opens a run of 1, the second 5 makes it 2, and 7
  // appends (2, 5) and opens a run of 1.
  if (framePattern == pattern) {
    runLength += 1;
    // The full run is written with the pattern kept and the count at 0, so a further equal frame
    // starts a new count.
    if (runLength >= kReplayLongestRun) {
      codes.push_back(static_cast<uint8_t>(kReplayLongestRun));
      values.push_back(pattern);
      runLength = 0;
    }
    return;
  }
  if (runLength != 0) {
    codes.push_back(static_cast<uint8_t>(runLength));
    values.push_back(pattern);
  }
  pattern = framePattern;
  runLength = 1;
}

bool ReplayLog::ReadSave() {
  uint8_t flag = 0;
  if (!SaveReadByte(flag)) return false;
  if (flag != 1) return true;
  int32_t count = 0;
  if (!SaveReadInt32(count)) return false;
  // Each entry takes at least two bytes, so with 10 bytes left a count above 5 is rejected before
  // any reserve.
  if (count < 0 || count > SaveBytesLeft() / kSmallestSavedEntry) {
    gSaveReadOverflow = 1;
    return false;
  }
  std::vector<uint8_t> readCodes;
  std::vector<int32_t> readValues;
  readCodes.reserve(static_cast<size_t>(count));
  readValues.reserve(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    uint8_t code = 0;
    if (!SaveReadByte(code)) return false;
    int32_t value = 0;
    if (code >= kReplaySeedCode) {
      if (!SaveReadInt32(value)) return false;
    } else {
      uint8_t small = 0;
      if (!SaveReadByte(small)) return false;
      value = small;
    }
    readCodes.push_back(code);
    readValues.push_back(value);
  }
  codes = std::move(readCodes);
  values = std::move(readValues);
  position = 0;
  playedFrames = 0;
  return true;
}

void ReplayLog::WriteSave() { SaveWriteByte(0); }

void PlayReplayFrame(std::array<uint8_t*, 8> flags) {
  for (uint8_t* flag : flags) {
    if (flag != nullptr) *flag = 0;
  }
  ReplayLog& log = gReplayLog;
  bool played = false;
  // A run is counted down in place and replayed on later calls until its code reaches 0, after
  // which this loop skips it.
  while (log.position >= 0 && static_cast<size_t>(log.position) < log.codes.size()) {
    size_t at = static_cast<size_t>(log.position);
    uint8_t code = log.codes[at];
    int32_t value = at < log.values.size() ? log.values[at] : 0;
    if (IsRunCode(code)) {
      for (int32_t k = 0; k < 8; ++k) {
        if (flags[static_cast<size_t>(k)] != nullptr) {
          *flags[static_cast<size_t>(k)] = static_cast<uint8_t>((value >> k) & 1);
        }
      }
      log.codes[at] = static_cast<uint8_t>(code - 1);
      played = true;
      break;
    }
    // A failed seed check is only reported; playback goes on to the next entry.
    if (code == kReplaySeedCheckCode && log.position >= kReplayFirstCheckedPosition) {
      int32_t current = NextRandom(1);
      if (value != current) {
        ReportError(1, FormatText(GetMessageText(kSeedDiffersKey), {value, current}), "", "");
      }
    }
    log.position += 1;
  }
  if (!played) {
    ReportError(1, GetMessageText(kReplayCompletedKey), "", "");
    gReplayEnded = 1;
  }
  log.playedFrames += 1;
}

void ResetReplayLog() {
  gReplayLog = ReplayLog();
  gReplayPlaying = 0;
  gReplayEnded = 0;
}
