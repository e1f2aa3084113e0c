#include "world/saving.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <system_error>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/files/save_buffer.h"
#include "data/files/scrambler.h"
#include "data/files/stream_functions.h"
#include "data/game_shutdown.h"
#include "input/input_state.h"
#include "input/replay_log.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "presentation/font_services.h"
#include "presentation/game_pictures.h"
#include "presentation/graphic_cache.h"
#include "sound/sound_manager.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/system_save_sections.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/game_state.h"
#include "world/reload_game_data.h"
#include "world/save_cache.h"
#include "world/save_file.h"
#include "world/save_variables.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOutsideFolderText1 =
    "[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";
constexpr const char* kOutsideFolderText2 = "ゲームフォルダ外部にはファイル出力できません。";
constexpr const char* kDiskFullText1 = "セーブ処理エラー：ハードディスク容量が足りませんでした";
constexpr const char* kDiskFullText2 = "不要なデータを削除して、ファイル容量を増やしてください";
constexpr const char* kAccessText =
    "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";
constexpr const char* kDamagedText = "セーブデータが破損しています、.brokenファイルに置き換えました";
constexpr const char* kNoMapOrDbText =
    "マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します";

// Save files larger than this are not read into memory (no real save comes
// near it; the buffer's positions are 32-bit).
constexpr uintmax_t kLargestSaveFile = uintmax_t{512} << 20;

// The work of the main interpreter that a live load replaced: kept until the
// frame's interpreter run is over, because the interpreter that ran the load
// command (the main interpreter or one of its called children) is still on
// the call stack when the load returns. std::list keeps every element (and
// the children's nodes moved along with them) at its address. Never destroyed
// at exit: an interpreter's destructor reaches the run state, whose own
// destruction order is not fixed against this file's.
std::list<Game_Interpreter>& ReplacedInterpreters() {
  static auto* replaced = new std::list<Game_Interpreter>();
  return *replaced;
}

SaveFreeSpaceSource gFreeSpaceSource = nullptr;
int32_t gBusyDepth = 0;
bool gFlushDeferred = false;

// Marks the save buffer as in use for the lifetime of the object; a flush
// asked for meanwhile runs when the outermost operation is over.
class SaveBufferUse {
 public:
  SaveBufferUse() { ++gBusyDepth; }
  ~SaveBufferUse() {
    SaveReleaseBuffer();
    if (--gBusyDepth == 0 && gFlushDeferred) {
      gFlushDeferred = false;
      FlushPendingSaves();
    }
  }
  SaveBufferUse(const SaveBufferUse&) = delete;
  SaveBufferUse& operator=(const SaveBufferUse&) = delete;
};

int64_t FreeBytes(const std::string& folder) {
  if (gFreeSpaceSource != nullptr) return gFreeSpaceSource(folder);
  std::error_code error;
  fs::space_info info = fs::space(fs::path(folder), error);
  if (error) return INT64_MAX;  // unknown: let the write itself tell
  return static_cast<int64_t>(std::min<uintmax_t>(info.available, INT64_MAX));
}

void ReportAccessFailure(bool reportErrors, const std::string& path) {
  if (reportErrors) ReportError(0, GetMessageText(kAccessText), path, ErrorLocationText());
}

// Reads a save through the data-file layer, so that a save inside a ".varn"
// archive is found as well as a real file (in any letter case).
std::optional<std::vector<uint8_t>> ReadWholeSave(const std::string& path) {
  int32_t handle = DataFileOpen(path, 0);
  if (handle == 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  constexpr size_t kChunk = size_t{1} << 16;
  for (;;) {
    size_t at = bytes.size();
    if (at > kLargestSaveFile) break;
    bytes.resize(at + kChunk);
    int64_t got = DataFileRead(bytes.data() + at, static_cast<int64_t>(kChunk), handle);
    bytes.resize(at + static_cast<size_t>(std::max<int64_t>(got, 0)));
    if (got <= 0) break;
  }
  PlatformCloseHandle(handle);
  if (bytes.size() > kLargestSaveFile) return std::vector<uint8_t>();  // judged as too short to be a save
  return bytes;
}

void ReportDamaged(const std::string& realPath, const std::string& detail) {
  RenameAsideWithoutOverwrite(realPath, ".broken");
  InvalidateFolderListing(fs::path(realPath).parent_path().generic_string());
  ReportError(1, GetMessageText(kDamagedText), detail, "");
}

// Takes the live game down and reads the checked file (left unscrambled in
// the save buffer) into the live objects.
// The main interpreter's work (its commands and its call chain) moves aside
// and lives until the frame's interpreter run is over; the object in the
// live system state stays where it is.
void RetireMainInterpreterWork() {
  ReplacedInterpreters().emplace_back(std::move(static_cast<Game_Interpreter&>(gGameSystem.mainInterpreter)));
}

// gGameSystem made new, as RebuildGameSystem makes it, except that its main
// interpreter object is not destroyed (the load command may be running in
// it): it is assigned a newly started main interpreter instead.
void ReplaceLiveSystemState() {
  Game_System fresh;
  gGameSystem = fresh;  // the main interpreter slot and the kept images stay with the target
  for (KeptHandle* kept : {&gGameSystem.filterScreen, &gGameSystem.mapScreenshotImage, &gGameSystem.screenshotImage,
                           &gGameSystem.mapScreenshotGraph, &gGameSystem.screenshotGraph}) {
    kept->reset();
  }
  static_cast<Game_Interpreter&>(gGameSystem.mainInterpreter) =
      static_cast<const Game_Interpreter&>(fresh.mainInterpreter);
}

void ReadLiveGame(int32_t sectionsStart) {
  gMap.commonEventRunners.clear();
  gMap.events.clear();
  PlaySound(0, -1, 0, 0, -1);
  PlaySound(1, -1, 0, 0, -1);
  // The graphic cache emptied, every image deleted and the transition
  // images made again.
  PlatformSetDrawTarget(kPlatformBackBuffer);
  ReleaseGraphicCache();
  PlatformDeleteAllImages();
  gGameRunState.CreateTransitionGraphs();
  gGameRunState.reloadPending = 1;
  gMap.Reset();
  RebuildFontsAfterLoad();
  RetireMainInterpreterWork();
  ReplaceLiveSystemState();
  RebuildGameVariables();
  RebuildPlayer();
  gVariableDatabase = Database();
  if (gTestPlay != 0) ReloadCommonEventsAfterLoad();
  gGameSystem.frameSkipLevel = std::clamp(gGameSystem.frameSkipLevel, 0, 2);
  gFrameSkipSetting = gGameSystem.frameSkipLevel;
  static constexpr float kDrawRates[3] = {1.0f, 0.5f, 0.25f};
  gGameSystem.drawRate = kDrawRates[gGameSystem.frameSkipLevel];
  ClearSoundPlayingLists();
  // The user and System Databases come from the game's files again; the
  // variable Database is read from the save below.
  LoadDatabases(false);
  BuildDatabaseNameIndexes();

  gSavePos = sectionsStart;
  gSaveReadOverflow = 0;
  gMap.ReadSave(true);
  ReadGameSystemSave(gGameSystem, true);
  ReadGameVariablesSave(gGameVariables, true);
  gGameVariables.system = &gGameSystem;
  gPlayer.ReadSave();
  gPictures.Clear(true);
  gPictures.ReadSave(true);
  gVariableDatabase.LoadFromSave();

  RestoreInputPermissions(gGameSystem);
  gMap.refreshEventsRequest = 1;
  if (gPlayer.characterBytes.empty()) gPlayer.characterBytes.resize(1);
  gPlayer.characterBytes[0] = static_cast<uint8_t>(gGameSystem.playerShadowNumber);
  gGameRunState.SetTransition(gGameSystem.transitionRule, gGameSystem.transitionValue, gGameSystem.transitionFlag);
  ApplySavedFontFaces(gGameSystem);
  if (gTestPlay == 0) gTitleInfoMode = kTitleBarRebuildNormal;
  gReplayLog.ReadSave();
}

bool NameLeavesGameFolder(const std::string& name) {
  return name.find(':') != std::string::npos || name.find("..") != std::string::npos;
}

}  // namespace

void SetSaveFreeSpaceSource(SaveFreeSpaceSource source) { gFreeSpaceSource = source; }

bool SaveBufferInUse() { return gBusyDepth > 0; }

void DeferPendingSavesFlush() { gFlushDeferred = true; }

void ReleaseInterpretersReplacedByLoad() {
  // Destroyed one by one, outside the list: a destructor may clear run-state
  // pointers, and nothing here must see a half-emptied list.
  std::list<Game_Interpreter> retired;
  retired.swap(ReplacedInterpreters());
  retired.clear();
}

size_t InterpretersReplacedByLoad() { return ReplacedInterpreters().size(); }

std::string SaveFilePath(int32_t slot, const std::string& name) {
  if (slot == 0) return gGameFolder + name;
  return gGameFolder + FormatText("%s%.2i.sav", {name, slot});
}

std::optional<std::string> SaveFileTarget(const std::string& path) {
  if (path.compare(0, gGameFolder.size(), gGameFolder) != 0) return std::nullopt;
  return ResolveEventPath(std::string_view(path).substr(gGameFolder.size()), false);
}

bool SaveGame(int32_t slot, const std::string& name) {
  if (gReplayPlaying != 0) return true;
  if (slot == 0 && NameLeavesGameFolder(name)) {
    if (gTestPlay != 0) {
      ReportError(1, GetMessageText(kOutsideFolderText1), GetMessageText(kOutsideFolderText2), ErrorLocationText());
    }
    return false;
  }
  std::string path = SaveFilePath(slot, name);
  std::string key = SaveCacheKey(path);
  Game_State& snapshot = gSaveCache.SnapshotFor(key);
  snapshot.variables = gGameVariables;
  snapshot.system = gGameSystem;
  snapshot.map = gMap;
  snapshot.player = gPlayer;
  snapshot.pictures = gPictures;
  snapshot.variableDatabase = gVariableDatabase;
  snapshot.PointVariablesAtOwnSystem();
  gGameSystem.currentSaveNumber = slot;
  return WriteSaveFile(gSaveCache, true, path);
}

bool WriteSaveFile(SaveCache& cache, bool reportErrors, const std::string& path) {
  std::string key = SaveCacheKey(path);
  Game_State& snapshot = cache.SnapshotFor(key);
  SaveBufferUse use;
  std::vector<uint8_t> bytes = BuildSaveFileBytes(snapshot);

  const std::optional<std::string> allowed = SaveFileTarget(path);
  if (!allowed) {
    if (reportErrors) ReportError(0, GetMessageText(kEventPathRefusedMessage), path, ErrorLocationText());
    return false;
  }
  fs::path target = fs::path(*allowed);
  fs::path folder = target.parent_path();
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
  InvalidateFolderListing(folder.generic_string());
  if (FreeBytes(folder.generic_string()) < static_cast<int64_t>(bytes.size())) {
    if (reportErrors)
      ReportError(1, GetMessageText(kDiskFullText1), GetMessageText(kDiskFullText2), ErrorLocationText());
    return false;
  }
  if (!ReplaceFileContents(target.string(),
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    ReportAccessFailure(reportErrors, path);
    return false;
  }
  InvalidateFolderListing(folder.generic_string());
  cache.holdsFile[key] = true;
  cache.knownMissing[key] = false;
  cache.pending.erase(key);
  return true;
}

bool LoadSaveFile(SaveCache& cache, int32_t slot, bool intoLive, bool replayRestart, const std::string& name) {
  if (slot < 0) return false;
  std::string path = SaveFilePath(slot, name);
  std::string key = SaveCacheKey(path);
  if (!intoLive && !replayRestart) {
    if (cache.holdsFile[key]) return true;
    if (cache.knownMissing[key]) return false;
  }
  cache.lastFileName = key;
  // A save reached through a link out of the game folder counts as missing.
  std::optional<std::vector<uint8_t>> bytes;
  if (SaveFileTarget(path)) bytes = ReadWholeSave(path);
  if (!bytes) {
    cache.knownMissing[key] = true;
    return false;
  }
  // The real file, for renaming it aside; a save read from an archive keeps
  // the path as given (the rename then finds nothing to rename).
  std::optional<std::string> realPath = ResolveExistingPath(path);
  if (!realPath) realPath = path;
  cache.knownMissing[key] = false;

  SaveBufferUse use;
  // Everything is read and checked in a scratch state first; the snapshot
  // (or the live game) changes only when the whole file is good.
  Game_State scratch;
  auto existing = cache.snapshots.find(key);
  if (existing != cache.snapshots.end()) scratch.replayLog = existing->second.replayLog;
  scratch.SetSavedFlag(0);
  gGameRunState.currentInterpreter = nullptr;
  int32_t sectionsStart = 0;
  SaveFileVerdict verdict = ParseSaveFileBytes(std::move(*bytes), scratch, *realPath, sectionsStart);
  switch (verdict) {
    case SaveFileVerdict::Good: break;
    case SaveFileVerdict::TooShort:
    case SaveFileVerdict::ClosingMissing:
    case SaveFileVerdict::Refused: cache.SnapshotFor(key).ResetParts(); return false;
    case SaveFileVerdict::Damaged:
    case SaveFileVerdict::DamagedSections:
    case SaveFileVerdict::SumMismatch:
      cache.snapshots.erase(key);
      cache.SnapshotFor(key);
      cache.holdsFile[key] = false;
      ReportDamaged(*realPath, verdict == SaveFileVerdict::Damaged ? std::string() : key);
      return false;
  }

  if (intoLive && !replayRestart) {
    if (scratch.variableDatabase.typeData.empty()) {
      gGameRunState.reloadPending = 0;
      gGameRunState.mainState = kMainRunning;
      ReportError(1, GetMessageText(kNoMapOrDbText), ErrorLocationText(), "");
      gGameRunState.QuitForError();
      SaveReleaseBuffer();
      ShutdownGame(1);
    }
    ReadLiveGame(sectionsStart);
    gGameSystem.currentSaveNumber = slot;
    cache.Clear();
    return true;
  }

  scratch.PointVariablesAtOwnSystem();
  scratch.SetSavedFlag(1);
  Game_State& snapshot = cache.SnapshotFor(key);
  snapshot = std::move(scratch);
  snapshot.PointVariablesAtOwnSystem();
  cache.holdsFile[key] = true;
  if (replayRestart) {
    gGameRunState.mainState = kMainResetToTitle;
    gReplayPlaying = 1;
    gReplayEnded = 0;
    gReplayLog = snapshot.replayLog;
  }
  return true;
}
