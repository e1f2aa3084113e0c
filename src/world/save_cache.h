// The save cache: one snapshot Game_State per save file met so far, keyed by
// the full path with ASCII letters lower-cased and "\" turned into "/", so
// that one key stands for one file whatever letter case or separator the
// game writes. Every save and load goes through it, and single-variable save
// accesses read and change the snapshots without loading them into the game.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "world/game_state.h"

struct SaveCache {
  std::map<std::string, Game_State> snapshots;  // key -> snapshot
  std::map<std::string, bool> holdsFile;        // key -> the snapshot equals the file
  std::map<std::string, bool> knownMissing;     // key -> the last open found no file
  std::string lastFileName;                     // key of the file last opened for reading
  // key -> the path to write: snapshots changed by single-variable writes
  // that the next flush writes to their files.
  std::map<std::string, std::string> pending;

  // The snapshot of `key`, made new (its variables pointed at its own
  // system state) when the cache has none.
  Game_State& SnapshotFor(const std::string& key);
  // Drops every snapshot and both flag maps, except the snapshots (and their
  // holds-file flags) of keys still pending, so a later flush never writes a
  // blank game over a save. pending and lastFileName are kept.
  void Clear();
};

extern SaveCache gSaveCache;

// The cache key of a path: ASCII letters lower-cased, "\" made "/".
std::string SaveCacheKey(std::string_view path);

// Replaces gSaveCache with a new, empty cache (every start of a game).
void ResetSaveCache();
