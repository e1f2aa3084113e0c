// The data-file layer: every read of game data goes through one process-wide
// table of fourteen stream operations (`gStreamFunctions`). Two sets fill it:
// the plain set here, which reads the real folders (paths resolved without
// regard to letter case, "\" or "/" as separators), and the archive-aware set
// of the archive layer, which serves a folder from a ".varn" archive when one
// stands for it. Loaders size, open, read and close a file whole through
// DataFileSize / DataFileOpen / DataFileRead / PlatformCloseHandle.
//
// Paths at the narrow entry points are UTF-8; inside the table they are UTF-16.
// Nothing here changes the process's current folder: ChDir and GetDir work on
// a current folder that the layer keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A stream as the table's users hold it: an opaque pointer-sized value that
// only the set which made it understands; 0 is no stream.
using StreamValue = uintptr_t;
// A directory search of the table; -1 is none.
using FindHandle = intptr_t;

// A local date and time of a file.
struct FileDateTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

// One entry of a directory search (UTF-16 name, at most 259 units).
struct FileInfo {
  std::u16string name;
  int32_t isDirectory = 0;
  uint64_t size = 0;
  FileDateTime creationTime;
  FileDateTime lastWriteTime;
};

// The same with the name in UTF-8, for the narrow entry points.
struct FileInfoUtf8 {
  std::string name;
  int32_t isDirectory = 0;
  uint64_t size = 0;
  FileDateTime creationTime;
  FileDateTime lastWriteTime;
};

// The fourteen operations, in slot order.
struct StreamFunctions {
  // 0: (path, useCache, blockRead, async) -> stream, or 0.
  StreamValue (*Open)(const char16_t* path, int32_t useCache, int32_t blockRead, int32_t async);
  // 1: 0, or -1.
  int32_t (*Close)(StreamValue stream);
  // 2: the position.
  uint64_t (*Tell)(StreamValue stream);
  // 3: origin 0 start, 1 current position, 2 end, clamped to the file
  // (StreamSeekTarget); 0, or -1.
  int32_t (*Seek)(StreamValue stream, int64_t offset, int32_t origin);
  // 4: the number of whole blocks read.
  size_t (*Read)(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream);
  // 5: non-zero once a read has met the end.
  int32_t (*Eof)(StreamValue stream);
  // 6: 1 when no asynchronous work is pending.
  int32_t (*IdleCheck)(StreamValue stream);
  // 7: 1 inside an archive, 0 a plain file, -1 a stream the set did not make.
  int32_t (*IsArchive)(StreamValue stream);
  // 8: sets the layer's current folder; 0, or -1.
  int32_t (*ChDir)(const char16_t* path);
  // 9: the layer's current folder; 0, or -1.
  int32_t (*GetDir)(std::u16string* out);
  // 10: the same into a buffer of bufferBytes bytes (NUL-terminated, cut to fit).
  int32_t (*GetDirS)(char16_t* buffer, size_t bufferBytes);
  // 11: (pattern with "*" and "?" in its last component, info or null) -> find handle, or -1.
  FindHandle (*FindFirst)(const char16_t* path, FileInfo* info);
  // 12: 0, or -1 when no further entry.
  int32_t (*FindNext)(FindHandle find, FileInfo* info);
  // 13: 0, or -1.
  int32_t (*FindClose)(FindHandle find);
};

// The table. It holds the plain set when the program begins; the archive
// layer installs its set at start-up.
extern StreamFunctions gStreamFunctions;

void InstallStreamFunctions(const StreamFunctions& set);
// The plain set (operating-system files only).
const StreamFunctions& PlainStreamFunctions();
void InstallPlainStreamFunctions();
// True when all fourteen slots of the two sets are the same.
bool SameStreamFunctions(const StreamFunctions& a, const StreamFunctions& b);

// Where every kind of stream (a plain file, a block of memory, a file inside
// an archive) lands a seek of `offset` from `origin` (0 the start, 1
// `position`, 2 the end) in its `size` bytes: clamped to [0, size], computed
// without wrapping. False for any other origin: the seek is refused (-1) and
// the stream keeps its position and end flag, so that a caller's wrong origin
// shows instead of reading from a position it did not ask for.
bool StreamSeekTarget(uint64_t position, uint64_t size, int64_t offset, int32_t origin, uint64_t& target);

// The six per-stream operations of a data-file handle or a platform loader.
struct StreamOps {
  uint64_t (*Tell)(StreamValue stream);
  int32_t (*Seek)(StreamValue stream, int64_t offset, int32_t origin);
  size_t (*Read)(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream);
  int32_t (*Eof)(StreamValue stream);
  int32_t (*IdleCheck)(StreamValue stream);
  int32_t (*Close)(StreamValue stream);
};

// Each forwards to the same-named slot of gStreamFunctions as it is at the
// moment of the call.
extern const StreamOps FileStreamOps;

// A stream over a block of memory owned by its creator.
struct MemoryStream {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t position = 0;
  int32_t endFlag = 0;
};

// The six operations on a MemoryStream (the stream value is its address).
// Close releases a stream made by OpenMemoryStream, never the data.
extern const StreamOps MemoryStreamOps;
// A new MemoryStream over `size` bytes at `data` (not copied), as a stream
// value for MemoryStreamOps; close it with MemoryStreamOps.Close.
StreamValue OpenMemoryStream(const void* data, uint32_t size);

// ---------------------------------------------------------------------------
// Data-file handles (platform handle kind 17, "File", at most 32768 at once).

constexpr int32_t kDataFileHandleKind = 17;
constexpr int32_t kDataFileMaxHandles = 0x8000;

// Opens a file for reading; a handle, or 0 when it cannot be opened (never -1).
int32_t DataFileOpen(std::string_view pathUtf8, int32_t async);
// The file's size, or -1 when it cannot be opened.
int64_t DataFileSize(std::string_view pathUtf8);
// Reads up to `size` bytes at the handle's position; the bytes read (0 at the
// end), -1 for an invalid handle. Close the handle with PlatformCloseHandle.
int64_t DataFileRead(void* buffer, int64_t size, int32_t handle);
// Makes these handles the source the platform's loaders read game files
// from (platform/data_files.h): start-up installs it once.
void InstallDataFilesAsGameFileSource();

// Directory search through the table: a find handle, or -1 when nothing matches.
FindHandle DataFileFindFirst(std::string_view pathUtf8, FileInfoUtf8* info);
int32_t DataFileFindNext(FindHandle find, FileInfoUtf8* info);
int32_t DataFileFindClose(FindHandle find);

// ---------------------------------------------------------------------------
// Archive settings (implemented by the archive layer).

// Non-zero: archive-transparent reading (the default); 0: plain folders only.
// Installs the other mode's default set only when the table still holds the
// old mode's default set. Result 0.
int32_t SetUseArchive(int32_t flag);
// The archives' extension without the dot (1 to 63 characters, else cleared:
// "DXA" is then used). Result 0.
int32_t SetArchiveExtension(const char* extension);
// The key string archives open with, cut at 63 bytes; null clears it. Result 0.
int32_t SetArchiveKeyString(const char* key);
// 0: an archive first, then the folder; other: the folder first. Result 0.
int32_t SetArchivePriority(int32_t priority);
// Loads an archive whole into memory and holds it open; 0, or -1.
int32_t PreloadArchive(std::string_view pathUtf8, int32_t async);
// Drops the hold PreloadArchive took. Result 0.
int32_t ReleaseArchive(std::string_view pathUtf8);
// The archive-aware set (the archive layer's).
const StreamFunctions& ArchiveStreamFunctions();

// ---------------------------------------------------------------------------
// Paths.

// Makes a full path (all UTF-16): `path` against `currentDirectory`, or the
// layer's current folder when that is null. "." components are dropped, ".."
// removes the last component (never the root); empty components are skipped.
// A drive form ("C:\x") keeps "\" between components; a path rooted at "/"
// (or made against a current folder rooted at "/") keeps "/". An empty path
// gives the current folder.
std::u16string ConvertFullPath(std::u16string_view path, const std::u16string* currentDirectory = nullptr);

// The layer's current folder (UTF-16), as GetDir of the plain set gives it:
// set by ChDir, else the game folder, else the process's current folder.
std::u16string DataFileCurrentFolder();
// Forgets the folder ChDir set (back to the game folder).
void ResetDataFileCurrentFolder();

// Splits a path at its last "\", "/" or ":" into folder (with the separator)
// and file name; without a separator the folder is empty.
void SplitFolderAndFileName(std::u16string_view path, std::u16string& folder, std::u16string& fileName);
// Splits a file name at its last "." into base and extension (without the
// dot); without a dot the extension is empty.
void SplitBaseAndExtension(std::u16string_view fileName, std::u16string& base, std::u16string& extension);
