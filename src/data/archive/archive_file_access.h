// The archive-aware set of the stream table: a path under a folder of the
// game folder is served from a ".varn" archive named like that folder (the
// shallowest such folder wins; nothing beside the game folder or above it is
// looked for) when the archive holds the entry, else from the folder itself, in
// the order the priority setting gives. Open archives are shared by every
// file and listing of theirs and stay open after their last file closes;
// the last archive that matched is remembered, so that the next path under
// the same folder needs no search. The settings of the data-file layer
// (SetUseArchive, SetArchiveExtension, SetArchiveKeyString,
// SetArchivePriority, PreloadArchive, ReleaseArchive) are declared in
// data/files/stream_functions.h and implemented here.
//
// Open, Close, FindFirst and FindClose take the layer's lock, because the
// platform's loading threads may open files too; reads, seeks and FindNext
// take none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/archive/archive_reader.h"
#include "data/files/stream_functions.h"

constexpr int32_t kArchiveTableSize = 4096;
constexpr int32_t kArchiveFileTableSize = 32768;
// Stream values of the set are the file slot with these top bits set.
constexpr StreamValue kArchiveStreamTag = 0xF0000000u;

struct ArchiveTableEntry {
  int32_t referenceCount = 0;
  ArchiveReader reader;
  std::u16string path;  // as opened
};

struct ArchiveFileSlot {
  int32_t inArchive = 0;
  StreamValue plainStream = 0;
  int32_t archiveIndex = -1;
  ArchiveFileStream stream;
};

// Maps a path onto an archive: 0 with the archive's table index (its count
// raised) and the entry's path inside it in the archive's code page, or -1
// when no archive serves the path (always for a path that does not lie
// below the game folder). Call under the layer's lock.
int32_t MapArchivePath(std::u16string_view path, int32_t& archiveIndex, std::string& innerPath);
// The table index of the archive at `path` (opened when it is not open yet),
// its count raised; -1 when it cannot be opened. Call under the lock.
int32_t AcquireArchive(std::u16string_view path, int32_t hint, int32_t inMemory, int32_t async);
// Closes every archive whose count is 0 or less (every archive with `all`).
void CloseIdleArchives(bool all);

// Ends the layer: closes every open file of the set and every archive.
// Listings still open must be closed first.
void ArchiveLayerEnd();
// Ends the layer and puts every setting back as at program start (tests).
void ResetArchiveLayer();

// Introspection for tests: the number of open archives, and the reference
// count of the open archive at a path (-1 when none is open there).
int32_t ArchiveOpenCount();
int32_t ArchiveReferenceCount(std::u16string_view path);
// Whether the open archive at a path is held in memory.
bool ArchiveIsInMemory(std::u16string_view path);
