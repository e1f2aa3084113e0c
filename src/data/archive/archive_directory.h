// The archive layer's shared state (one per process), used by the mapping
// and by the stream set. Internal to the archive layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/archive/archive_file_access.h"
#include "platform/platform.h"

struct ArchiveDirectory {
  PlatformLockObject lock;
  std::array<std::unique_ptr<ArchiveTableEntry>, kArchiveTableSize> archives;
  int32_t archiveCount = 0;
  std::array<std::unique_ptr<ArchiveFileSlot>, kArchiveFileTableSize> files;
  int32_t fileCount = 0;
  std::u16string extension;  // empty: "DXA"
  int32_t priority = 0;      // 0: archive first
  bool keyStringSet = false;
  std::string keyString;
  // The last successful mapping: the archive's path as opened, the folder
  // prefix it stands for (upper-cased; empty = none yet) and its index.
  std::u16string lastArchivePath;
  std::u16string lastPrefixUpper;
  int32_t lastIndex = -1;
  bool archivesOff = false;
  // The game folder the mapping compares paths with (see MapArchivePath), and
  // the text of gGameFolder it was worked out from.
  std::u16string gameFolderUpper;
  std::string gameFolderText;
};

// The directory, its lock initialised and idle archives closed on first use.
ArchiveDirectory& TheArchiveDirectory();

// Holds the directory's lock for a scope.
class ArchiveLock {
 public:
  explicit ArchiveLock(ArchiveDirectory& d) : d_(d) { PlatformLock(&d_.lock); }
  ~ArchiveLock() { PlatformUnlock(&d_.lock); }
  ArchiveLock(const ArchiveLock&) = delete;
  ArchiveLock& operator=(const ArchiveLock&) = delete;

 private:
  ArchiveDirectory& d_;
};

// Lowers an archive's count (not below 0).
void DropArchive(int32_t index);
