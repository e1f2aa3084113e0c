// The fourteen operations of the archive-aware stream set.
#include <limits>

#include "data/archive/archive_directory.h"
#include "data/archive/archive_file_access.h"

namespace {

const StreamFunctions& Plain() { return PlainStreamFunctions(); }

ArchiveFileSlot* SlotOf(StreamValue stream) {
  // The top bits must be the archive tag and the low 28 bits an index inside the file table; index
  // 7 is handed out as kArchiveStreamTag | 7.
  if ((stream & ~StreamValue{0x0FFFFFFF}) != kArchiveStreamTag) return nullptr;
  StreamValue index = stream & 0x0FFFFFFF;
  if (index >= static_cast<StreamValue>(kArchiveFileTableSize)) return nullptr;
  return TheArchiveDirectory().files[index].get();
}

// Opens the entry a path maps to into the slot; false when no archive
// serves the path or the archive lacks (or cannot decode) the entry.
bool OpenFromArchive(ArchiveDirectory& d, ArchiveFileSlot& slot, const char16_t* path, int32_t async) {
  int32_t index = -1;
  std::string inner;
  // A non-zero result means no archive serves the path, so the caller may fall back to the folder.
  if (MapArchivePath(path, index, inner) != 0) return false;
  if (slot.stream.Init(d.archives[index]->reader, inner, async) != 0) {
    // A failed entry open still drops the archive index that MapArchivePath gave, as ArchiveClose
    // does when an entry opened from it closes.
    DropArchive(index);
    return false;
  }
  slot.inArchive = 1;
  slot.archiveIndex = index;
  return true;
}

bool OpenPlain(ArchiveFileSlot& slot, const char16_t* path, int32_t useCache, int32_t async) {
  slot.plainStream = Plain().Open(path, useCache, 1, async);
  slot.inArchive = 0;
  return slot.plainStream != 0;
}

StreamValue ArchiveOpen(const char16_t* path, int32_t useCache, int32_t, int32_t async) {
  ArchiveDirectory& d = TheArchiveDirectory();
  if (!path) return 0;
  ArchiveLock lock(d);
  // A full table is logged and the open refused before any slot is sought.
  if (d.fileCount >= kArchiveFileTableSize) {
    PlatformWriteLog("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  int32_t index = -1;
  for (int32_t i = 0; i < kArchiveFileTableSize && index < 0; ++i)
    if (!d.files[i]) index = i;
  if (index < 0) return 0;
  // The allocation does not throw, so a shortage is logged and returns 0.
  auto slot = std::unique_ptr<ArchiveFileSlot>(new (std::nothrow) ArchiveFileSlot);
  if (!slot) {
    PlatformWriteLog("ファイルの情報を格納するメモリの確保に失敗しました\n");
    return 0;
  }
  // Priority 0 tries the archive first and the folder second; any other priority reverses the
  // order.
  bool opened = d.priority == 0 ? (OpenFromArchive(d, *slot, path, async) || OpenPlain(*slot, path, useCache, async))
                                : (OpenPlain(*slot, path, useCache, async) || OpenFromArchive(d, *slot, path, async));
  if (!opened) return 0;
  // The slot enters the table only after an open succeeds, so a failed open leaves the table and
  // count unchanged.
  d.files[index] = std::move(slot);
  ++d.fileCount;
  return static_cast<StreamValue>(index) | kArchiveStreamTag;
}

int32_t ArchiveClose(StreamValue stream) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  ArchiveFileSlot* slot = SlotOf(stream);
  if (!slot) return -1;
  // An archive entry closes its stream and then drops the archive index recorded at open; a folder
  // file closes its plain stream.
  if (slot->inArchive) {
    slot->stream.Close();
    DropArchive(slot->archiveIndex);
  } else {
    Plain().Close(slot->plainStream);
  }
  d.files[stream & 0x0FFFFFFF].reset();
  --d.fileCount;
  return 0;
}

uint64_t ArchiveTell(StreamValue stream) {
  ArchiveFileSlot* slot = SlotOf(stream);
  if (!slot) return 0;
  return slot->inArchive ? slot->stream.Tell() : Plain().Tell(slot->plainStream);
}

int32_t ArchiveSeek(StreamValue stream, int64_t offset, int32_t origin) {
  ArchiveFileSlot* slot = SlotOf(stream);
  if (!slot) return -1;
  return slot->inArchive ? slot->stream.Seek(offset, origin) : Plain().Seek(slot->plainStream, offset, origin);
}

size_t ArchiveRead(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream) {
  ArchiveFileSlot* slot = SlotOf(stream);
  if (!slot) return 0;
  if (!slot->inArchive) return Plain().Read(buffer, blockSize, blockCount, slot->plainStream);
  // A zero block size returns 0 at once, which also keeps the division below safe.
  if (blockSize == 0) return 0;
  // The block count is capped so blockSize times blockCount cannot overflow size_t.
  if (blockCount > std::numeric_limits<size_t>::max() / blockSize)
    blockCount = std::numeric_limits<size_t>::max() / blockSize;
  // The result counts whole blocks: with blockSize 4 and 10 bytes read, 2 is returned and the
  // trailing 2 bytes are not counted.
  return slot->stream.Read(buffer, blockSize * blockCount) / blockSize;
}

int32_t ArchiveEof(StreamValue stream) {
  ArchiveFileSlot* slot = SlotOf(stream);
  if (!slot) return 0;
  // The plain stream's end flag is turned into the same -1 or 0 the archive stream gives.
  return slot->inArchive ? slot->stream.Eof() : (Plain().Eof(slot->plainStream) ? -1 : 0);
}

int32_t ArchiveIdleCheck(StreamValue) { return 1; }

int32_t ArchiveIsArchive(StreamValue stream) {
  ArchiveFileSlot* slot = SlotOf(stream);
  // -1 marks a handle not issued by this set.
  return slot ? slot->inArchive : -1;
}

int32_t ArchiveChDir(const char16_t* path) {
  // Directory operations go to the plain set, and 0 is reported whatever it returns.
  Plain().ChDir(path);
  return 0;
}

int32_t ArchiveGetDir(std::u16string* out) {
  Plain().GetDir(out);
  return 0;
}

int32_t ArchiveGetDirS(char16_t* buffer, size_t bufferBytes) {
  Plain().GetDirS(buffer, bufferBytes);
  return 0;
}

// A listing of the set: inside an archive, or of a folder.
struct ArchiveFind {
  int32_t inArchive = 0;
  int32_t archiveIndex = -1;
  ArchiveFindState* archiveFind = nullptr;
  FindHandle plainFind = -1;
};

FindHandle ArchiveFindFirst(const char16_t* path, FileInfo* info) {
  ArchiveDirectory& d = TheArchiveDirectory();
  if (!path) return -1;
  ArchiveLock lock(d);
  auto find = std::make_unique<ArchiveFind>();
  int32_t index = -1;
  std::string inner;
  if (MapArchivePath(path, index, inner) == 0) {
    // A folder that has an archive is listed from the archive only.
    find->archiveFind = d.archives[index]->reader.FindFirst(inner, info);
    if (!find->archiveFind) {
      // A failed listing drops the archive index MapArchivePath gave, and no handle is returned.
      DropArchive(index);
      return -1;
    }
    find->inArchive = 1;
    find->archiveIndex = index;
  } else {
    find->plainFind = Plain().FindFirst(path, info);
    if (find->plainFind == -1) return -1;
  }
  // The handle is the listing's own address; the caller owns it until ArchiveFindCloseOp deletes
  // it.
  return reinterpret_cast<FindHandle>(find.release());
}

int32_t ArchiveFindNext(FindHandle handle, FileInfo* info) {
  // -1 and 0 are never issued as handles, so both are refused.
  if (handle == -1 || handle == 0) return -1;
  auto* find = reinterpret_cast<ArchiveFind*>(handle);
  return find->inArchive ? ArchiveReader::FindNext(find->archiveFind, info) : Plain().FindNext(find->plainFind, info);
}

int32_t ArchiveFindCloseOp(FindHandle handle) {
  if (handle == -1 || handle == 0) return -1;
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  auto* find = reinterpret_cast<ArchiveFind*>(handle);
  // Closing releases the archive listing and drops the archive index taken at FindFirst, under the
  // directory lock.
  if (find->inArchive) {
    ArchiveFindClose(find->archiveFind);
    DropArchive(find->archiveIndex);
  } else {
    Plain().FindClose(find->plainFind);
  }
  delete find;
  return 0;
}

// The functions are listed in the order of StreamFunctions' members.
constexpr StreamFunctions kArchiveSet = {ArchiveOpen,     ArchiveClose,      ArchiveTell,      ArchiveSeek,
                                         ArchiveRead,     ArchiveEof,        ArchiveIdleCheck, ArchiveIsArchive,
                                         ArchiveChDir,    ArchiveGetDir,     ArchiveGetDirS,   ArchiveFindFirst,
                                         ArchiveFindNext, ArchiveFindCloseOp};

}  // namespace

// Each call returns the same constant table.
const StreamFunctions& ArchiveStreamFunctions() { return kArchiveSet; }
