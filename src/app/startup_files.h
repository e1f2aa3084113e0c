// The steps of start-up that look at the game's files: the data that the
// internet download left, the archive probe and key, the private fonts and
// the pre-loading of archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The key strings of the archive kinds whose key the player builds itself
// (kind 0 archives without a key store use the default key string).
constexpr const char* kArchiveKeyKind300 = "VARN-KIND300-KEY";
constexpr const char* kArchiveKeyKind314 = "VARN-KIND314-KEY";

// Moves what the internet download left in the data folder's
// "_NetDownloadData" folder into the data folder, then removes that folder.
// A failed move leaves what was not moved; start-up goes on.
void ApplyDownloadedData();

// Finds the game data (the data folder or its archives), checks the
// archives' kinds and hands the archive extension, key string and priority
// to the data-file layer. False after the failure's message box.
bool ProbeGameData();

// The probe of every "*" + extension file of the data folder, in listing
// order: the common kind of the archives found (0 when none), or a failure
// result (-3 unknown kind, 9 too old, -2 only files that are no archive,
// -100 two different kinds) with the file name(s) concerned.
struct DataFolderProbe {
  int32_t result = 0;
  std::string firstName;
  std::string secondName;
};
DataFolderProbe ProbeDataFolderArchives(const std::string& extension);

// Registers the fonts of the game folder and of the data folder
// ("*.ttf", "*.ttc", "*.otf", "*.fnt" in this order) into gPrivateFonts.
void RegisterPrivateFonts();
// Removes them again, under the paths they were registered with.
void UnregisterPrivateFonts();

// The memory budget of pre-loading: 60 % of the available physical memory,
// at most 3,000 MiB.
int64_t PreloadBudget();
// Pre-loads the game's archives that fit the budget (each under 128 MiB)
// into gPreloadedArchives.
void PreloadArchives(int64_t budget);

// The names of the regular files of a real folder (found without regard to
// letter case) whose extension equals `extension` (with its dot) without
// regard to case, sorted by name.
std::vector<std::string> ListFolderFiles(const std::string& folder, const std::string& extension);
