// Where the game lives: the game folder and its data folder. Start-up sets
// them before anything is loaded; every path of the game is built from them.
#pragma once

#include <string>

// The game folder as UTF-8 with "/" separators and a trailing "/".
extern std::string gGameFolder;
// The data folder's name with a trailing "/" ("Data/" unless the command
// line names another).
extern std::string gDataFolderName;
// gGameFolder + gDataFolderName.
extern std::string gDataFolder;

// Sets gGameFolder (a trailing "/" added when missing, "\" turned into "/")
// and gDataFolder from it and gDataFolderName.
void SetGameFolder(const std::string& folder);
// Sets gDataFolderName (a trailing "/" added when missing) and gDataFolder.
void SetDataFolderName(const std::string& name);
