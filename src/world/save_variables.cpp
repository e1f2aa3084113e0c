/*
 * Serves the single-variable save commands from cached snapshots. A read loads the file into the
 * cache if needed, and gives 0 or an empty string when it can't be loaded. A write loads or
 * creates a snapshot and changes it. It then marks the path pending and sets holdsFile, so later
 * reads see the changed snapshot instead of the file. FlushPendingSaves writes each pending path
 * through WriteSaveFile, or waits while the save buffer is in use.
 */
#include "world/save_variables.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/path_resolver.h"
#include "state/game_variables.h"
#include "world/save_cache.h"
#include "world/saving.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNegativeSlotText = "ERROR -1番目以下のデータを読みに行っています";
constexpr const char* kAccessText =
    "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";

// IDs whose meaning depends on the running map or common event.
bool IsEventRelativeNumberId(int32_t id) {
  return ThisMapEventSelfIds.Contains(id) || ThisCommonEventSelfIds.Contains(id);
}

// The snapshot of a save for a single-variable write: loaded once; a file
// that is missing, damaged or foreign gives a new game state, and the file
// is created empty at once to prove that it can be written.
Game_State& SnapshotForWrite(int32_t slot, const std::string& name, std::string& path) {
  // The load result is not used here. holdsFile afterwards decides whether the snapshot reflects
  // the file.
  LoadSaveFile(gSaveCache, slot, false, false, name);
  path = SaveFilePath(slot, name);
  std::string key = SaveCacheKey(path);
  Game_State& snapshot = gSaveCache.SnapshotFor(key);
  if (!gSaveCache.holdsFile[key]) {
    snapshot.ResetParts();
    const std::optional<std::string> allowed = SaveFileTarget(path);
    // A refused path is reported but the reset snapshot is still returned, so the caller's write
    // changes it.
    if (!allowed) {
      ReportError(0, GetMessageText(kEventPathRefusedMessage), path, ErrorLocationText());
      return snapshot;
    }
    fs::path target = fs::path(*allowed);
    std::error_code error;
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), error);
    bool created = false;
    if (!fs::exists(target, error)) {
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      // Creating an empty file with trunc is the writability test for a file that did not exist.
      created = static_cast<bool>(out);
    } else {
      // An existing file that could not be read stays as it is until the
      // flush replaces it whole; it only has to be writable.
      std::ofstream out(target, std::ios::binary | std::ios::app);
      created = static_cast<bool>(out);
    }
    // The folder listing is refreshed because a file may have just been created.
    InvalidateFolderListing(target.parent_path().generic_string());
    if (!created) ReportError(0, GetMessageText(kAccessText), path, ErrorLocationText());
  }
  return snapshot;
}

void MarkWritten(const std::string& path) {
  std::string key = SaveCacheKey(path);
  gSaveCache.pending[key] = path;
  gSaveCache.knownMissing[key] = false;
  // With holdsFile set, a later LoadSaveFile for a snapshot returns at once. It never reads the
  // file back over the unwritten change.
  gSaveCache.holdsFile[key] = true;
}

// Gives nullptr when the file could not be loaded or no snapshot exists under its key.
Game_State* SnapshotForRead(int32_t slot, const std::string& name) {
  if (!LoadSaveFile(gSaveCache, slot, false, false, name)) return nullptr;
  auto found = gSaveCache.snapshots.find(SaveCacheKey(SaveFilePath(slot, name)));
  return found == gSaveCache.snapshots.end() ? nullptr : &found->second;
}

}  // namespace

int32_t ReadSaveVariable(int32_t slot, int32_t id, const std::string& name) {
  if (slot < 0 || IsEventRelativeNumberId(id)) return 0;
  Game_State* snapshot = SnapshotForRead(slot, name);
  if (snapshot == nullptr) return 0;
  // Each access re-points the variables first, because the cache may have moved the snapshot
  // since.
  snapshot->PointVariablesAtOwnSystem();
  return snapshot->variables.GetVariable(id, 0, &snapshot->variableDatabase);
}

std::string ReadSaveStringVariable(int32_t slot, int32_t id, const std::string& name) {
  // A negative slot gives the catalogue message text, where the numeric read gives 0.
  if (slot < 0) return GetMessageText(kNegativeSlotText);
  if (ThisCommonEventSelfIds.Contains(id)) return std::string();
  Game_State* snapshot = SnapshotForRead(slot, name);
  if (snapshot == nullptr) return std::string();
  snapshot->PointVariablesAtOwnSystem();
  return snapshot->variables.GetStringVariable(id, 0, &snapshot->variableDatabase);
}

void WriteSaveVariable(int32_t slot, int32_t id, int32_t value, const std::string& name) {
  if (slot < 0 || IsEventRelativeNumberId(id)) return;
  std::string path;
  Game_State& snapshot = SnapshotForWrite(slot, name, path);
  snapshot.PointVariablesAtOwnSystem();
  snapshot.variables.SetVariable(id, value, &snapshot.variableDatabase);
  MarkWritten(path);
}

void WriteSaveStringVariable(int32_t slot, int32_t id, const std::string& value, const std::string& name) {
  if (slot < 0 || ThisCommonEventSelfIds.Contains(id)) return;
  std::string path;
  Game_State& snapshot = SnapshotForWrite(slot, name, path);
  snapshot.PointVariablesAtOwnSystem();
  snapshot.variables.SetStringVariable(id, &snapshot.variableDatabase, value);
  MarkWritten(path);
}

bool FlushPendingSaves() {
  if (SaveBufferInUse()) {
    DeferPendingSavesFlush();
    return true;
  }
  // The map is moved out and emptied first. WriteSaveFile erases entries from gSaveCache.pending,
  // and the loop walks the local copy instead. A path whose write fails is not put back.
  std::map<std::string, std::string> pending = std::move(gSaveCache.pending);
  gSaveCache.pending.clear();
  for (const auto& entry : pending) WriteSaveFile(gSaveCache, false, entry.second);
  return true;
}
