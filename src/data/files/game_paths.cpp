/*
 * Keeps the game folder, the data folder's name and the data folder built from them in step: each
 * setter turns "\" into "/", adds a trailing "/" to its own part and rebuilds gDataFolder, so
 * either setter may be called first.
 */
#include "data/files/game_paths.h"

#include <algorithm>

std::string gGameFolder;
std::string gDataFolderName = "Data/";
std::string gDataFolder = "Data/";

namespace {

std::string WithTrailingSlash(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  if (!text.empty() && text.back() != '/') text.push_back('/');
  return text;
}

}  // namespace

void SetGameFolder(const std::string& folder) {
  gGameFolder = WithTrailingSlash(folder);
  gDataFolder = gGameFolder + gDataFolderName;
}

void SetDataFolderName(const std::string& name) {
  gDataFolderName = WithTrailingSlash(name);
  gDataFolder = gGameFolder + gDataFolderName;
}
