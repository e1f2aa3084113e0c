// Makes a folder the game folder for a test's lifetime and puts the old
// game folder back afterwards. Files a game names are only read inside its
// game folder, so a test that reads its own temporary files through the
// data-file layer makes their folder the game folder first.
#pragma once

#include <string>

#include "data/files/game_paths.h"

class GameFolderGuard {
 public:
  explicit GameFolderGuard(const std::string& folder) : saved_(gGameFolder) { SetGameFolder(folder); }
  ~GameFolderGuard() { SetGameFolder(saved_); }
  GameFolderGuard(const GameFolderGuard&) = delete;
  GameFolderGuard& operator=(const GameFolderGuard&) = delete;

 private:
  std::string saved_;
};
