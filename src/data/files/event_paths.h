// The one rule for every file a game names: images, sounds, movies, fonts,
// icons and maps its data names, text files, saves, downloads, copies and
// folders its commands name. A name is taken against the game folder (the
// folder that holds the data folder or its archives) and must stay inside
// it, after every link on disk is followed; a name that fails is refused
// with one path message. Reads through the data-file layer check the same
// rule again, so nothing reads a game-named file around it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The message of a refused path (catalogue key).
extern const char* const kEventPathRefusedMessage;

// Checks a path named by an event (UTF-8, "\" or "/" separators, any letter
// case) and makes it full against the game folder `gGameFolder`.
//
// Refused: a path that begins with "/" or "\", holds ":" (a drive letter or
// a stream name) or a NUL byte, has ".." as one of its components, or whose
// existing part resolves (following links) to a place outside the game
// folder. "." components and empty components (doubled or trailing
// separators) are dropped.
//
// On success: gGameFolder followed by the path's components joined by "/",
// each component that exists on disk in its real letter case, the rest as
// written (so a file inside an archive, or a file still to be written, keeps
// its name). An empty path gives the game folder itself (with its trailing
// "/").
//
// A refusal returns nullopt; with `report` set it first reports
// kEventPathRefusedMessage through ReportError (flush flag 1) with the path
// text and the running event's location. The process's current folder is
// neither read nor changed.
std::optional<std::string> ResolveEventPath(std::string_view path, bool report = true);

// The same rule for a file that the game's data names relative to its data
// folder (a picture, a sound, a movie, a mask, an icon list): the name is
// taken below gDataFolderName, and ".." components may climb as far as the
// game folder itself ("../Save/x.png" is allowed, "../../x.png" is not).
// The result is the full path to open (its existing part in its real letter
// case, so a file inside an archive keeps its name as written).
std::optional<std::string> ResolveDataFilePath(std::string_view name, bool report = true);

// True when the file or folder at `hostPath` (a full path, or one relative to
// the game folder) lies inside the game folder: ".." components never climb
// above it, and the part of the path that exists resolves, with every link
// followed, to a place inside it. The data-file layer asks this before it
// opens or lists a real file.
bool LiesInsideGameFolder(std::string_view hostPath);

// The folder every game path is taken in: the game folder with its trailing
// "/", or the process's current folder (read, never changed) when none is
// set; empty when even that cannot be read.
std::string GamePathBase();
