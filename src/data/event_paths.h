// The guard for paths that event commands name: files a game reads, writes,
// lists or exports by a name built from its own texts. Such a name is taken
// against the game folder and may never reach outside it.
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
