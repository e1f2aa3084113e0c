// Saving the live game to a save file and loading a save file into its
// snapshot, into the live game or into an input replay. Everything goes
// through gSaveCache.
//
// Paths are gGameFolder + a relative name: slot > 0 formats the name with
// "%s%.2i.sav" (Save/SaveData with slot 3 gives Save/SaveData03.sav), slot 0
// takes the name itself. Files are found without regard to letter case, and
// a write lands on the existing file of any letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct SaveCache;
struct Game_State;

// The full path of a save: game folder + name (+ slot digits and ".sav").
std::string SaveFilePath(int32_t slot, const std::string& name);

// Where a save path (as SaveFilePath makes it) is read and written, under
// the path rule of every game-named file: its part below the game folder
// stays inside it after links are followed. nullopt when it leads outside
// (a "Save" folder, or a folder of a named save, linked out of the game).
std::optional<std::string> SaveFileTarget(const std::string& path);

// Saves the live game: copies it into the snapshot of the path and writes
// that at once. True without writing while a replay plays.
bool SaveGame(int32_t slot, const std::string& name);

// Writes the snapshot of `path` to its file: into a temporary file beside
// it, every write checked, then renamed over the target, so a failed write
// or a full disk leaves the old save as it was (reported when reportErrors).
bool WriteSaveFile(SaveCache& cache, bool reportErrors, const std::string& path);

// Reads a save file into its snapshot and, with intoLive, into the live
// game (the whole file is checked first: the live game is replaced only
// when all of it is good); with replayRestart it starts an input replay
// from the snapshot's log. False for a missing, damaged or foreign file.
// Files are read through the data-file layer (real files or ".varn"
// archives).
//
// A live load runs inside an event command, so the interpreter that runs it
// must outlive the load: the main interpreter object stays in place (made a
// newly started main interpreter), and its former work - its commands and
// the whole chain of called children - is kept aside until the frame's
// interpreter run is over. The frame update then calls
// ReleaseInterpretersReplacedByLoad.
bool LoadSaveFile(SaveCache& cache, int32_t slot, bool intoLive, bool replayRestart, const std::string& name);

// In test play a live load reads the common events again from their file
// (ReloadCommonEventsAfterLoad, world/reload_game_data.h).

// Destroys the interpreters a live load replaced. Called once the frame's
// interpreters have all returned (never from inside a command).
void ReleaseInterpretersReplacedByLoad();
// How many replaced interpreters are waiting for that release.
size_t InterpretersReplacedByLoad();

// The free bytes on the disk of `folder`; the default asks the file system.
// nullptr restores it (tests inject a full disk).
using SaveFreeSpaceSource = int64_t (*)(const std::string& folder);
void SetSaveFreeSpaceSource(SaveFreeSpaceSource source);

// While a save is being written or read the buffer is in use: a flush asked
// for meanwhile (by an error report) waits until the operation is over.
bool SaveBufferInUse();

// Marks a flush that has to wait for the save operation in progress; it
// runs as soon as that operation is over.
void DeferPendingSavesFlush();
