/*
 * Implements the save cache's key folding and snapshot upkeep. Whenever a snapshot is made or
 * moved, its variables are pointed back at its own system state.
 */
#include "world/save_cache.h"

#include "data/files/path_resolver.h"

SaveCache gSaveCache;

std::string SaveCacheKey(std::string_view path) {
  std::string key = FoldAsciiCase(path);
  // Example: a path "Save\Data01.sav" gives the key "save/data01.sav".
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}

Game_State& SaveCache::SnapshotFor(const std::string& key) {
  auto found = snapshots.find(key);
  if (found == snapshots.end()) {
    found = snapshots.try_emplace(key).first;
    // A new snapshot's variables must be pointed at its own system before use.
    found->second.PointVariablesAtOwnSystem();
  }
  return found->second;
}

void SaveCache::Clear() {
  std::map<std::string, Game_State> kept;
  std::map<std::string, bool> keptHolds;
  for (const auto& entry : pending) {
    auto snapshot = snapshots.find(entry.first);
    if (snapshot == snapshots.end()) continue;
    auto& moved = kept.emplace(entry.first, std::move(snapshot->second)).first->second;
    moved.PointVariablesAtOwnSystem();
    keptHolds[entry.first] = true;
  }
  snapshots = std::move(kept);
  // Every kept snapshot was moved twice, so each is re-pointed at its own system in the final map.
  for (auto& entry : snapshots) entry.second.PointVariablesAtOwnSystem();
  holdsFile = std::move(keptHolds);
  knownMissing.clear();
}

void ResetSaveCache() { gSaveCache = SaveCache(); }
