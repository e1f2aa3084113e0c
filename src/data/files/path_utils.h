// Path checks, folder creation and moving, text files and the program's
// folder. Nothing here changes the process's current folder; game paths
// ("\" or "/", any letter case) are resolved against the real folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// False for a path that could leave the folder it is taken in: one that
// begins with "/", "\" (so also "//" and two backslashes), holds ".." after
// its first byte or is ".." alone, holds ":" or "%", "./" or ".\"; with
// strict > 0 also "../" or "..\".
bool IsSafeRelativePath(std::string_view path, int32_t strict);

// Creates every folder named in `path` below `base` ("\" taken as "/", every
// ".." removed from the path first) and returns the part after the last "/"
// (the whole path when it has none). `base` should end with a separator. A
// folder that cannot be created is skipped silently.
std::string CreateDirectoryPath(std::string_view path, std::string_view base);

// True for a name of at least 4 bytes ending in ".avi", ".mp4", ".mpg" or
// ".ogv" (any letter case).
bool IsMovieFileName(std::string_view name);

// The program's folder with a trailing separator ("/").
std::string GetProgramFolder();

// Creates a new, empty file for writing beside `realPath`: named realPath +
// suffix + six characters chosen here, made with exclusive creation, so
// nothing already there (a file, or a link planted under the name) is
// followed or reused. The open descriptor (close-on-exec), or -1; the name
// goes to `temporary`.
int CreateFileBeside(const std::string& realPath, std::string_view suffix, std::string* temporary);

// Moves the file `from` to the name `to` only when nothing (a file, a
// folder, a link) is there yet: 0 when moved, else the errno (EEXIST: the
// name is taken).
int RenameWithoutReplacing(const std::string& from, const std::string& to);

// Writes the bytes as a new file at `realPath` (a path already resolved for
// writing), never following or replacing what is there: they go to a new
// temporary file beside it (CreateFileBeside), which is then moved to the
// name without replacing (RenameWithoutReplacing). So the name holds the
// whole file or nothing. NameTaken when anything is at the name already;
// Failed when the file cannot be written (no temporary file is left).
enum class NewFileResult { Written, NameTaken, Failed };
NewFileResult WriteNewFile(const std::string& realPath, std::string_view bytes);

// Puts the bytes in place of the file at `realPath` (a path already resolved
// for writing): they go to a new temporary file beside it (CreateFileBeside),
// are flushed to the disk, and the file is renamed over the target; the
// folder is flushed after the rename. A crash or a power cut therefore leaves
// the old file or the new one, never a short one. False when anything fails;
// the old file, if any, is then kept and no temporary file is left.
bool ReplaceFileContents(const std::string& realPath, std::string_view bytes);

// Copies the file at `sourcePath` in place of the file at `targetPath` (both
// already resolved) the same way: through a new temporary file beside the
// target, renamed over it once the whole copy is written. False when
// anything fails; the old target is then kept and no temporary file is left.
bool ReplaceFileWithCopy(const std::string& sourcePath, const std::string& targetPath);

// The text as the games' system stores a text file: every LF as CR LF.
std::string WithCrLf(std::string_view text);

// Writes the text as a text-mode file of the games' system (every LF stored
// as CR LF) in place of the file, through a temporary file renamed over it.
// False after a message box when the file cannot be written; the old file,
// if any, is then kept.
bool WriteTextFile(std::string_view text, std::string_view path);

// Moves the contents of `source` into `target` (created when missing): files
// are copied over and deleted, subfolders moved the same way and removed;
// entries whose name begins with "." stay. 1 done, 0 failed. Refused (0):
// a missing source, a path longer than 259 bytes, the same folder in any
// letter case, or a target inside the source.
int32_t MoveFolder(const char* source, const char* target);
