// Opening and closing an archive, its header block and directory walks.
#include "data/archive/archive_reader.h"

#include <utility>

#include "data/archive/archive_entry.h"
#include "data/archive/archive_huffman.h"
#include "data/archive/archive_lz.h"

namespace {

// Every direct access to the archive file goes through the plain stream set, never through the
// archive-aware one.
const StreamFunctions& Plain() { return PlainStreamFunctions(); }

// a + b without wrapping past 64 bits.
bool AddWithin(uint64_t a, uint64_t b, uint64_t& out) {
  // kArchiveNone is used as the ceiling, so a sum above it is refused before it is formed, and out
  // is left untouched on failure.
  if (a > kArchiveNone - b) return false;
  out = a + b;
  return true;
}

}  // namespace

// Each open path returns through here on error, so whatever was half set up (stream, path, key
// string, tables) is released and the caller gets -1 with nothing left open.
int32_t ArchiveReader::Fail() {
  Close();
  return -1;
}

bool ArchiveReader::BeginOpen(std::u16string_view archivePath, const std::string* key) {
  // Closing first means reopening a reader drops the previous archive's stream, image and tables
  // before the new key is set.
  Close();
  path.assign(archivePath);
  std::string_view given = key ? std::string_view(*key) : kArchiveDefaultKeyString;
  // A longer key string is cut to kArchiveKeyStringMax bytes before the header key is derived, so
  // two strings that agree on that prefix give the same key.
  keyString.assign(given.substr(0, kArchiveKeyStringMax));
  headerKey = DeriveArchiveKey(keyString);
  return true;
}

bool ArchiveReader::ReadHeader(const uint8_t* bytes, size_t size) {
  if (size < kArchiveHeaderSize) return false;
  header = ParseArchiveHeader(bytes);
  // Both the magic and the version must match; the no-key flag then decides whether the header
  // block and the entries are deciphered at all.
  if (header.magic != kArchiveMagic || header.version != kArchiveVersion) return false;
  noKey = (header.flags & kArchiveFlagNoKey) != 0;
  codePage = ArchiveCodePageInUse(header.codePage);
  return true;
}

// `stored` holds the stored header block (everything from its offset to the
// end of the file when compressed), still enciphered.
bool ArchiveReader::DecodeHeaderBlock(std::vector<uint8_t>&& stored) {
  // The whole stored range is deciphered from position 0 before any decompression, since the
  // Huffman and LZ stages work on the plain bytes.
  if (!noKey) XorArchiveBytes(stored.data(), stored.size(), headerKey, 0);
  if (header.flags & kArchiveFlagHeaderUncompressed) {
    // The stored range may run past the block, so it is trimmed to headerBlockSize; a shorter
    // range fails.
    if (stored.size() < header.headerBlockSize) return false;
    stored.resize(header.headerBlockSize);
    block = std::move(stored);
  } else {
    // A first pass with no output only measures the Huffman result; a size above eight bytes per
    // stored byte is refused before allocating (1000 stored bytes allow at most 8000).
    int64_t lzSize = DecodeHuffman(stored.data(), stored.size(), nullptr, 0);
    if (lzSize < 0 || static_cast<uint64_t>(lzSize) > uint64_t{stored.size()} * 8) return false;
    std::vector<uint8_t> lz;
    if (!ArchiveTryResize(lz, static_cast<uint64_t>(lzSize))) return false;
    // The second pass must give exactly the measured count, or the block is refused.
    if (DecodeHuffman(stored.data(), stored.size(), lz.data(), lz.size()) != lzSize) return false;
    // The declared block size must not exceed what lz.size() bytes can expand to, so no oversized
    // buffer is allocated for a damaged header.
    if (header.headerBlockSize > LzMaxDecodedSize(lz.size())) return false;
    std::vector<uint8_t> decoded;
    if (!ArchiveTryResize(decoded, header.headerBlockSize)) return false;
    if (DecodeLz(lz.data(), lz.size(), decoded.data(), decoded.size()) != int64_t{header.headerBlockSize}) return false;
    block = std::move(decoded);
  }
  // The root directory must be there; every other record is checked where
  // it is used.
  ArchiveDirectoryEntry root;
  // Beyond the root directory record at offset 0, only the file table's start is checked here;
  // other records are checked by FileEntryAt and DirectoryAt when read.
  return header.fileTableOffset <= block.size() && DirectoryAt(0, root);
}

int32_t ArchiveReader::OpenFile(std::u16string_view archivePath, const std::string* key) {
  BeginOpen(archivePath, key);
  std::u16string pathText(archivePath);
  // This stream stays open after a successful open; entry streams open their own.
  stream = Plain().Open(pathText.c_str(), 0, 1, 0);
  if (!stream) return Fail();
  // The size comes from seeking to the end and reading the position, then the stream is put back
  // at the start.
  if (Plain().Seek(stream, 0, 2) != 0) return Fail();
  fileSize = Plain().Tell(stream);
  Plain().Seek(stream, 0, 0);
  uint8_t bytes[kArchiveHeaderSize];
  // Only the first four bytes are read before the magic and version are compared, so a file of
  // another kind is refused before the rest of the header is read.
  if (Plain().Read(bytes, 1, 4, stream) != 4) return Fail();
  if (ArchiveLoad16(bytes) != kArchiveMagic || ArchiveLoad16(bytes + 2) != kArchiveVersion) return Fail();
  if (Plain().Read(bytes + 4, 1, kArchiveHeaderSize - 4, stream) != kArchiveHeaderSize - 4) return Fail();
  if (!ReadHeader(bytes, sizeof bytes)) return Fail();

  // The header block's offset must lie inside the file before the size after it is computed, so
  // the subtraction cannot wrap.
  if (header.headerBlockOffset > fileSize) return Fail();
  uint64_t storedSize = fileSize - header.headerBlockOffset;
  // A compressed block's stored length is not in the header, so everything up to the end of the
  // file is read; an uncompressed one reads exactly headerBlockSize bytes.
  if (header.flags & kArchiveFlagHeaderUncompressed) {
    if (header.headerBlockSize > storedSize) return Fail();
    storedSize = header.headerBlockSize;
  }
  std::vector<uint8_t> stored;
  if (!ArchiveTryResize(stored, storedSize)) return Fail();
  if (Plain().Seek(stream, static_cast<int64_t>(header.headerBlockOffset), 0) != 0) return Fail();
  if (Plain().Read(stored.data(), 1, stored.size(), stream) != stored.size()) return Fail();
  if (!DecodeHeaderBlock(std::move(stored))) return Fail();
  // Every successful open starts at the root directory.
  currentDirectory = 0;
  return 0;
}

int32_t ArchiveReader::OpenImage(std::vector<uint8_t>&& bytes, const std::string* key) {
  // Callers have already run BeginOpen, which set the key and path this relies on.
  fileSize = bytes.size();
  if (!ReadHeader(bytes.data(), bytes.size())) return Fail();
  if (header.headerBlockOffset > fileSize) return Fail();
  uint64_t storedSize = fileSize - header.headerBlockOffset;
  // For an uncompressed block only headerBlockSize bytes are copied when fewer than the rest of
  // the image; when more, DecodeHeaderBlock refuses the shorter range.
  if ((header.flags & kArchiveFlagHeaderUncompressed) && header.headerBlockSize < storedSize)
    storedSize = header.headerBlockSize;
  std::vector<uint8_t> stored;
  if (!ArchiveTryResize(stored, storedSize)) return Fail();
  // The copied range lies inside bytes because headerBlockOffset is at most fileSize and
  // storedSize is at most fileSize minus that offset.
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(header.headerBlockOffset),
            bytes.begin() + static_cast<std::ptrdiff_t>(header.headerBlockOffset + storedSize), stored.begin());
  if (!DecodeHeaderBlock(std::move(stored))) return Fail();
  // The image is kept only once its header block has decoded, so a failed open holds no image.
  image = std::move(bytes);
  inMemory = true;
  currentDirectory = 0;
  // Every entry is deciphered once here, so later reads from the image use its bytes as they
  // stand.
  if (!noKey) DecipherAll(0);
  return 0;
}

// The async argument is unnamed and unused; the whole file is read synchronously.
int32_t ArchiveReader::OpenFileToMemory(std::u16string_view archivePath, const std::string* key, int32_t) {
  BeginOpen(archivePath, key);
  std::u16string pathText(archivePath);
  StreamValue file = Plain().Open(pathText.c_str(), 0, 1, 0);
  if (!file) return Fail();
  std::vector<uint8_t> bytes;
  bool ok = Plain().Seek(file, 0, 2) == 0;
  uint64_t size = ok ? Plain().Tell(file) : 0;
  // Each step runs only when the previous one succeeded, and the file is closed whatever the
  // outcome before the result is checked.
  ok = ok && Plain().Seek(file, 0, 0) == 0 && ArchiveTryResize(bytes, size) &&
       Plain().Read(bytes.data(), 1, bytes.size(), file) == bytes.size();
  Plain().Close(file);
  if (!ok) return Fail();
  return OpenImage(std::move(bytes), key);
}

int32_t ArchiveReader::OpenMemory(const uint8_t* data, size_t size, const std::string* key) {
  // A memory image has no path, so an empty one is recorded.
  BeginOpen(u"", key);
  std::vector<uint8_t> bytes;
  // A null data pointer is refused even when size is 0.
  if (!data || !ArchiveTryResize(bytes, size)) return Fail();
  std::copy(data, data + size, bytes.begin());
  return OpenImage(std::move(bytes), key);
}

int32_t ArchiveReader::Close() {
  // Every field returns to its default, and shrink_to_fit gives the buffers' memory back rather
  // than only emptying them.
  if (stream) Plain().Close(stream);
  stream = 0;
  image.clear();
  image.shrink_to_fit();
  block.clear();
  block.shrink_to_fit();
  inMemory = false;
  fileSize = 0;
  currentDirectory = 0;
  path.clear();
  header = ArchiveHeader{};
  noKey = false;
  keyString.clear();
  // Resetting to kArchiveNone means no cached decode from a previous archive can match an entry of
  // the next.
  recentOffset = kArchiveNone;
  recentDecoded.clear();
  recentDecoded.shrink_to_fit();
  return 0;
}

void ArchiveReader::DecipherAll(uint64_t directory) {
  // A worklist instead of recursion, and each directory once: a damaged
  // table can neither nest deeply enough to exhaust the stack nor loop.
  std::vector<bool> visited(block.size() - header.directoryTableOffset, false);
  std::vector<uint64_t> pending{directory};
  while (!pending.empty()) {
    uint64_t current = pending.back();
    pending.pop_back();
    ArchiveDirectoryEntry dir;
    // DirectoryAt is tested before visited[current], so the index is checked before it is used.
    if (!DirectoryAt(current, dir) || visited[current]) continue;
    visited[current] = true;
    uint64_t count = EntryCountOf(dir);
    for (uint64_t i = 0; i < count; ++i) {
      ArchiveFileEntry entry;
      // Entries lie one record apart from the directory's first offset in the file table; the
      // first unreadable one ends this directory.
      if (!FileEntryAt(dir.firstEntryOffset + i * kArchiveFileEntrySize, entry)) break;
      if (entry.IsDirectory()) {
        // A sub-directory's dataOffset is its offset in the directory table, so it is queued
        // rather than deciphered.
        pending.push_back(entry.dataOffset);
        continue;
      }
      uint64_t stored = 0, start = 0, end = 0;
      // Empty files and those whose stored length cannot be computed are left as they are.
      if (entry.size == 0 || !ArchiveStoredLength(entry, header.huffmanKB, stored)) continue;
      if (!AddWithin(header.dataStart, entry.dataOffset, start) || !AddWithin(start, stored, end) || end > image.size())
        continue;  // refused when the entry is opened
      // The key comes from the key string plus the file's and its directories' names, so it
      // differs from file to file.
      ArchiveKey key = DeriveArchiveKey(FileKeyString(entry, current));
      XorArchiveBytes(image.data() + start, static_cast<size_t>(stored), key, entry.size);
    }
  }
}

bool ArchiveReader::FileEntryAt(uint64_t offset, ArchiveFileEntry& out) const {
  uint64_t at = 0;
  // at is compared with block.size() before the subtraction, so the remaining length cannot wrap,
  // and the whole record must fit.
  if (!AddWithin(header.fileTableOffset, offset, at) || at > block.size() || block.size() - at < kArchiveFileEntrySize)
    return false;
  out = ParseArchiveFileEntry(block.data() + at);
  return true;
}

bool ArchiveReader::DirectoryAt(uint64_t offset, ArchiveDirectoryEntry& out) const {
  uint64_t at = 0;
  // The same check as for file entries, with offsets counted from the directory table.
  if (!AddWithin(header.directoryTableOffset, offset, at) || at > block.size() ||
      block.size() - at < kArchiveDirectoryEntrySize)
    return false;
  out = ParseArchiveDirectoryEntry(block.data() + at);
  return true;
}

bool ArchiveReader::NameOf(const ArchiveFileEntry& entry, ArchiveNameView& out) const {
  // Names are read from the header block using the code unit size of the archive's code page.
  return ReadArchiveName(block.data(), block.size(), entry.nameOffset, ArchiveCodeUnitSize(codePage), out);
}

uint64_t ArchiveReader::EntryCountOf(const ArchiveDirectoryEntry& directory) const {
  uint64_t first = 0;
  if (!AddWithin(header.fileTableOffset, directory.firstEntryOffset, first) || first > block.size()) return 0;
  uint64_t room = (block.size() - first) / kArchiveFileEntrySize;
  // A declared count is cut to the whole records that fit after the first entry; room for 3.5
  // records and a declared 10 give 3.
  return directory.entryCount < room ? directory.entryCount : room;
}

std::string ArchiveReader::FileKeyString(const ArchiveFileEntry& entry, uint64_t directory) const {
  std::string text = keyString.substr(0, kArchiveKeyStringMax);
  auto append = [&](const ArchiveFileEntry& named) {
    ArchiveNameView name;
    if (!NameOf(named, name)) return;
    std::string_view upper = name.upperPadded;
    while (!upper.empty() && upper.back() == 0) upper.remove_suffix(1);
    size_t room = kArchiveFileKeyStringMax - text.size();
    // Only the room left is appended, so the text stays within kArchiveFileKeyStringMax.
    text.append(upper.substr(0, room));
  };
  append(entry);
  // Directories upward, at most as many steps as the table has records.
  uint64_t steps = (block.size() - header.directoryTableOffset) / kArchiveDirectoryEntrySize;
  ArchiveDirectoryEntry dir;
  // Offset 0 is the root, whose name is never added; the walk also stops once the text is full.
  while (directory != 0 && steps-- > 0 && text.size() < kArchiveFileKeyStringMax && DirectoryAt(directory, dir)) {
    if (dir.parentOffset == kArchiveNone) break;  // the root
    ArchiveFileEntry self;
    // selfOffset is the directory's own file entry; if it cannot be read its name is skipped but
    // the walk goes on upward.
    if (FileEntryAt(dir.selfOffset, self)) append(self);
    directory = dir.parentOffset;
  }
  return text;
}

bool ArchiveReader::FindSubdirectory(uint64_t directory, const ArchiveSearchName& name, uint64_t& out) const {
  ArchiveDirectoryEntry dir;
  if (!DirectoryAt(directory, dir)) return false;
  uint64_t count = EntryCountOf(dir);
  for (uint64_t i = 0; i < count; ++i) {
    ArchiveFileEntry entry;
    ArchiveNameView entryName;
    if (!FileEntryAt(dir.firstEntryOffset + i * kArchiveFileEntrySize, entry)) break;
    if (!entry.IsDirectory() || !NameOf(entry, entryName) || !name.Matches(entryName)) continue;
    ArchiveDirectoryEntry target;
    // A matching name whose target is not a readable directory record fails the lookup rather than
    // trying later entries.
    if (!DirectoryAt(entry.dataOffset, target)) return false;
    out = entry.dataOffset;
    return true;
  }
  return false;
}

int32_t ArchiveReader::Walk(uint64_t& directory, std::string_view path, ArchiveSearchName* failedName,
                            bool* failedIsLast) const {
  // These special paths are compared whole, after converting the ASCII text to the archive's code
  // page.
  if (path == ArchiveAsciiText(".", codePage)) return 0;
  if (path == ArchiveAsciiText("\\", codePage) || path == ArchiveAsciiText("/", codePage)) {
    directory = 0;
    return 0;
  }
  if (path == ArchiveAsciiText("..", codePage)) {
    ArchiveDirectoryEntry dir;
    // ".." fails at the root and when the parent record cannot be read, leaving directory
    // unchanged.
    if (directory == 0 || !DirectoryAt(directory, dir) || dir.parentOffset == kArchiveNone) return -1;
    ArchiveDirectoryEntry parent;
    if (!DirectoryAt(dir.parentOffset, parent)) return -1;
    directory = dir.parentOffset;
    return 0;
  }
  const size_t unit = ArchiveCodeUnitSize(codePage);
  size_t start = 0;
  while (true) {
    size_t separator = ArchiveFindSeparator(path, start, codePage);
    bool last = separator == std::string_view::npos;
    size_t end = last ? path.size() : separator;
    std::string_view component = path.substr(start, end - start);
    // An empty last component ends the walk, so "a/" stops at a; an empty one elsewhere restarts
    // at the root, so "a//b" finds b under the root.
    if (component.empty()) {
      if (last) return 0;
      directory = 0;  // an empty component before a separator: the root
    } else {
      ArchiveSearchName name;
      uint64_t next = 0;
      bool built = BuildSearchName(component, codePage, name);
      if (!built || !FindSubdirectory(directory, name, next)) {
        if (failedName) *failedName = name;
        // failedIsLast is true only when the last component was built but not found, which
        // FindFile treats as the file's name.
        if (failedIsLast) *failedIsLast = last && built;
        return -1;
      }
      directory = next;
    }
    if (last) return 0;
    // The next component starts one code unit past the separator.
    start = end + unit;
  }
}

int32_t ArchiveReader::ChangeDirectory(std::string_view pathText, bool restoreOnFailure,
                                       ArchiveSearchName* failedName) {
  uint64_t directory = currentDirectory;
  int32_t result = Walk(directory, pathText, failedName, nullptr);
  // Without restoreOnFailure, a failed walk still leaves current whatever directory the components
  // before the failing one reached.
  if (result == 0 || !restoreOnFailure) currentDirectory = directory;
  return result;
}

int32_t ArchiveReader::FindDirectory(const ArchiveSearchName& name) {
  uint64_t next = 0;
  if (!FindSubdirectory(currentDirectory, name, next)) return -1;
  currentDirectory = next;
  return 0;
}

std::optional<ArchiveFoundFile> ArchiveReader::FindFile(std::string_view innerPath) const {
  if (!IsOpen()) return std::nullopt;
  uint64_t directory = currentDirectory;
  ArchiveSearchName name;
  if (ArchiveFindSeparator(innerPath, 0, codePage) != std::string_view::npos) {
    bool failedIsLast = false;
    // A path that walks through names a directory, not a file.
    if (Walk(directory, innerPath, &name, &failedIsLast) == 0 || !failedIsLast) return std::nullopt;
  } else if (!BuildSearchName(innerPath, codePage, name)) {
    return std::nullopt;
  }
  ArchiveDirectoryEntry dir;
  if (!DirectoryAt(directory, dir)) return std::nullopt;
  uint64_t count = EntryCountOf(dir);
  for (uint64_t i = 0; i < count; ++i) {
    ArchiveFileEntry entry;
    ArchiveNameView entryName;
    if (!FileEntryAt(dir.firstEntryOffset + i * kArchiveFileEntrySize, entry)) break;
    // Directories are skipped, and the first matching file wins.
    if (entry.IsDirectory() || !NameOf(entry, entryName) || !name.Matches(entryName)) continue;
    return ArchiveFoundFile{entry, directory};
  }
  return std::nullopt;
}
