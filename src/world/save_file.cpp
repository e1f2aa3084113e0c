/*
 * Builds and parses whole save files around the game-state sections. BuildSaveFileBytes writes
 * everything twice: a measuring pass finds the length and a writing pass fills a buffer of that
 * size. It then scrambles the body and fills the prologue with random bytes, the seeds, the sum
 * and the tag. ParseSaveFileBytes undoes this and checks in a fixed order: sentinel, header,
 * sections, closing byte, then sum. The header read sets gSaveVersion, which section readers use
 * to choose their layout.
 */
#include "world/save_file.h"

#include <ctime>
#include <utility>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/save_buffer.h"
#include "data/files/scrambler.h"
#include "data/game_data/crt_random.h"
#include "data/game_data/game_basic_data.h"
#include "state/system_save_sections.h"
#include "world/game_state.h"

namespace {

SaveClockSource gClockSource = nullptr;

// An injected clock source wins; otherwise the system time in seconds is used.
int64_t SaveClockSeconds() {
  if (gClockSource != nullptr) return gClockSource();
  return static_cast<int64_t>(std::time(nullptr));
}

constexpr const char* kSaveErrorCaption = "【セーブエラー】";
constexpr const char* kOtherGameText =
    "異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します";
constexpr const char* kNewerVersionText =
    "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブファイル名を変更します"
    "。";
constexpr const char* kDeleteFileText = "ファイル 「%s」 を削除して下さい";

// When renaming aside yields no name, the message names the original path.
void RefuseFile(const std::string& realPath, const std::string& message) {
  std::string newName = RenameAsideWithoutOverwrite(realPath, ".anotherGame");
  if (newName.empty()) newName = realPath;
  ReportError(1, GetMessageText(kSaveErrorCaption), message, FormatText(GetMessageText(kDeleteFileText), {newName}));
}

// The low 8 bits of the next CRT random number.
uint8_t DrawSeedByte() { return static_cast<uint8_t>(CrtRand() & 0xFF); }

}  // namespace

void SetSaveClockSource(SaveClockSource source) { gClockSource = source; }

void WriteSaveHeader() {
  SaveWriteString16(gGameBasicData.Title());
  SaveWriteInt16(SaveFormatVersion);
  // gSaveVersion then matches the layout the sections are written in.
  gSaveVersion = SaveFormatVersion;
}

bool CheckSaveHeader(const std::string& realPath) {
  std::string title;
  int16_t version = 0;
  if (!SaveReadString16(title) || !SaveReadInt16(version)) return false;
  // The version is stored before the checks, so a refused file leaves its version in gSaveVersion
  // as well.
  gSaveVersion = version;
  if (title != gGameBasicData.Title()) {
    RefuseFile(realPath, FormatText(GetMessageText(kOtherGameText), {title}));
    return false;
  }
  if (version > SaveFormatVersion) {
    RefuseFile(realPath, GetMessageText(kNewerVersionText));
    return false;
  }
  return true;
}

void WriteGameStateSections(const Game_State& state) {
  state.map.WriteSave(state.system.doNotSaveTiles);
  WriteGameSystemSave(state.system);
  WriteGameVariablesSave(state.variables);
  state.player.WriteSave();
  state.pictures.WriteSave();
  SaveWriteByte(SaveDatabaseTag);
  // Each type's Write runs with gDbSaveDirection at 1, which is reset to 0 afterwards.
  auto& types = const_cast<Database&>(state.variableDatabase).typeData;
  SaveWriteInt32(static_cast<int32_t>(types.size()));
  gDbSaveDirection = 1;
  for (DbTypeData& type : types) type.Write();
  gDbSaveDirection = 0;
  ReplayLog::WriteSave();
}

void ReadSnapshotSections(Game_State& state) {
  // Starts from a reset map and cleared pictures before any section is read into them.
  state.map.Reset();
  state.pictures.Clear(false);
  state.map.ReadSave(false);
  ReadGameSystemSave(state.system, false);
  ReadGameVariablesSave(state.variables, false);
  state.player.ReadSave();
  state.pictures.ReadSave(false);
  state.variableDatabase.LoadFromSave();
  state.replayLog.ReadSave();
}

std::vector<uint8_t> BuildSaveFileBytes(Game_State& state) {
  state.SetSavedFlag(1);
  SaveBeginMeasuringPass();
  // The measuring pass starts one byte later because it skips the opening sentinel. Its end
  // position is therefore the full length: 20 + 1 + header + sections + 1.
  gSavePos = kSavePrologueSize + 1;
  WriteSaveHeader();
  WriteGameStateSections(state);
  SaveWriteByte(SaveFileSentinel);
  int32_t length = gSavePos;

  // The writing pass writes the same bytes from offset 20, so it ends at the same position.
  SaveBeginWritingPass(length + kSaveWriteSlack);
  gSavePos = kSavePrologueSize;
  SaveWriteByte(SaveFileSentinel);
  WriteSaveHeader();
  WriteGameStateSections(state);
  SaveWriteByte(SaveFileSentinel);
  length = gSavePos;
  // The buffer becomes the file's bytes (no copy of a large save).
  std::vector<uint8_t> bytes = std::move(gSaveBuffer);
  bytes.resize(static_cast<size_t>(length));
  SaveReleaseBuffer();

  CrtSrand(static_cast<uint32_t>(SaveClockSeconds()));
  uint8_t seeds[3] = {DrawSeedByte(), DrawSeedByte(), DrawSeedByte()};
  // All-zero seeds would leave the file unscrambled, so three new seeds are drawn once. If they
  // are zero again they are kept, and the sum byte is then stored as 0.
  if ((seeds[0] | seeds[1] | seeds[2]) == 0) {
    for (uint8_t& seed : seeds) seed = DrawSeedByte();
  }
  uint8_t sum = 0;
  ScrambleFileBuffer(bytes.data(), bytes.size(), kSavePrologueSize, length, 3, seeds, -1, &sum, std::string());
  // The prologue's random fill comes first. The seed, sum, zero and tag bytes then overwrite their
  // own offsets, so the parser finds them there.
  for (int32_t k = 0; k < kSavePrologueSize; ++k) bytes[static_cast<size_t>(k)] = DrawSeedByte();
  for (int32_t k = 0; k < 3; ++k) bytes[static_cast<size_t>(kSaveSeedOffsets[k])] = seeds[k];
  bool scrambled = (seeds[0] | seeds[1] | seeds[2]) != 0;
  bytes[kSaveSumOffset] = scrambled ? sum : 0;
  bytes[kSaveZeroOffset] = 0;
  bytes[kSaveTextTagOffset] = SaveUtf8Tag;
  return bytes;
}

SaveFileVerdict ParseSaveFileBytes(std::vector<uint8_t> bytes, Game_State& state, const std::string& realPath,
                                   int32_t& sectionsStart) {
  // A file of 20 bytes or fewer has no room for even the opening sentinel.
  if (bytes.size() < static_cast<size_t>(kSavePrologueSize + 1)) return SaveFileVerdict::TooShort;
  uint8_t seeds[3];
  for (int32_t k = 0; k < 3; ++k) seeds[k] = bytes[static_cast<size_t>(kSaveSeedOffsets[k])];
  uint8_t expectedSum = bytes[kSaveSumOffset];
  bool scrambled = (seeds[0] | seeds[1] | seeds[2]) != 0;
  int32_t size = static_cast<int32_t>(bytes.size());
  ScrambleFileBuffer(bytes.data(), bytes.size(), kSavePrologueSize, size, 3, seeds, 0, nullptr, std::string());
  gSaveTextUtf8 = bytes[kSaveTextTagOffset] == SaveUtf8Tag ? 1 : 0;
  // Reading starts just past the prologue, at offset 20.
  SaveBeginReading(std::move(bytes), kSavePrologueSize);
  uint8_t sentinel = 0;
  SaveReadByte(sentinel);
  if (sentinel != SaveFileSentinel) return SaveFileVerdict::Damaged;
  if (!CheckSaveHeader(realPath)) {
    // A header cut off by the end of the file counts as too short. Otherwise CheckSaveHeader has
    // already renamed and reported the file.
    return gSaveReadOverflow != 0 ? SaveFileVerdict::TooShort : SaveFileVerdict::Refused;
  }
  // Kept so that a live load can read the sections again from this position.
  sectionsStart = gSavePos;
  ReadSnapshotSections(state);
  // Leaving more than SaveTrailingSlack bytes unread also marks the sections as damaged.
  if (gSaveReadOverflow != 0 || gSaveSize - SaveTrailingSlack > gSavePos) return SaveFileVerdict::DamagedSections;
  uint8_t closing = 0;
  if (!SaveReadByte(closing)) return SaveFileVerdict::ClosingMissing;
  if (closing != SaveFileSentinel) return SaveFileVerdict::Damaged;
  // Checked only for scrambled files. gSavePos now lies just past the closing byte.
  if (scrambled && ByteSum8(gSaveBuffer.data(), kSavePrologueSize, gSavePos) != expectedSum) {
    return SaveFileVerdict::SumMismatch;
  }
  return SaveFileVerdict::Good;
}
