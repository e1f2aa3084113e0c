// The reader of one ".varn" archive: opens it from its file or as a memory
// image of the whole file, decodes its header block, walks its directories,
// finds the entry an inner path names, gives streams over its files and lists
// its directories. Inner paths are in the archive's code page ("\" or "/"
// between components, letters in either case).
//
// Nothing read from the archive is trusted: every record, name and stored
// range is checked against the header block or the archive's real size, and
// a damaged archive fails its open, a damaged entry the open of that entry.
// A reader's tables do not change once it is open, so lookups and listings
// may run beside one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive/archive_format.h"
#include "data/archive/archive_key.h"
#include "data/files/stream_functions.h"

// A file entry found by an inner path, with the directory that holds it.
struct ArchiveFoundFile {
  ArchiveFileEntry entry;
  uint64_t directory = 0;  // offset in the directory table
};

struct ArchiveFindState;

struct ArchiveReader {
  ArchiveHeader header;
  int32_t codePage = kArchiveDefaultCodePage;
  // The archive file as a plain stream, when it is read from its file.
  StreamValue stream = 0;
  // The whole archive file, deciphered, when it is held in memory.
  std::vector<uint8_t> image;
  bool inMemory = false;
  // The archive file's size (its image's when in memory).
  uint64_t fileSize = 0;
  std::vector<uint8_t> block;  // the decoded header block
  uint64_t currentDirectory = 0;
  std::u16string path;
  bool noKey = false;
  ArchiveKey headerKey{};
  std::string keyString;  // at most kArchiveKeyStringMax bytes
  // The decoded bytes of the compressed entry whose stream closed last (by
  // its stored offset), so that a loader that opens an entry for its size
  // and then again for its data decodes it once.
  uint64_t recentOffset = kArchiveNone;
  std::vector<uint8_t> recentDecoded;

  ArchiveReader() = default;
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader() { Close(); }

  // Opens the archive file; `keyString` null means the default key string.
  // 0, or -1 (nothing is left open).
  int32_t OpenFile(std::u16string_view archivePath, const std::string* keyString);
  // The same, reading the whole file into memory first and deciphering every
  // entry in place (async is accepted and read synchronously).
  int32_t OpenFileToMemory(std::u16string_view archivePath, const std::string* keyString, int32_t async);
  // Opens a copy of a memory image of a whole archive file.
  int32_t OpenMemory(const uint8_t* data, size_t size, const std::string* keyString);
  int32_t Close();
  bool IsOpen() const { return !block.empty(); }

  // Deciphers every file under `directory` of the image in place (applied
  // again, it enciphers them).
  void DecipherAll(uint64_t directory);

  // ".", "\" or "/" (the root) and ".." compare the whole path; otherwise the
  // components are walked from the current directory. A component that is no
  // sub-directory stops the walk with -1: the directory reached stays current
  // unless `restoreOnFailure`, and `failedName` (when given) receives the
  // component's search name.
  int32_t ChangeDirectory(std::string_view path, bool restoreOnFailure, ArchiveSearchName* failedName);
  // Makes the sub-directory of that name current; 0, or -1.
  int32_t FindDirectory(const ArchiveSearchName& name);
  // The file an inner path names (never a directory). A middle component
  // that is not a sub-directory makes the lookup fail.
  std::optional<ArchiveFoundFile> FindFile(std::string_view innerPath) const;

  // Lists the entries of a directory that match the last component's
  // pattern ("*", "?"), then "." and, below the root, "..". The first match
  // goes to `info`; null when nothing matches. Release with ArchiveFindClose.
  ArchiveFindState* FindFirst(std::string_view innerPath, FileInfo* info) const;
  static int32_t FindNext(ArchiveFindState* state, FileInfo* info);

  // Record access, each checked against the header block.
  bool FileEntryAt(uint64_t offset, ArchiveFileEntry& out) const;
  bool DirectoryAt(uint64_t offset, ArchiveDirectoryEntry& out) const;
  bool NameOf(const ArchiveFileEntry& entry, ArchiveNameView& out) const;
  // How many of a directory's entries lie inside the file table.
  uint64_t EntryCountOf(const ArchiveDirectoryEntry& directory) const;
  // The string a file's key is derived from: the key string, the file's
  // upper-cased name and those of its directories upward (root excluded).
  std::string FileKeyString(const ArchiveFileEntry& entry, uint64_t directory) const;

 private:
  int32_t OpenImage(std::vector<uint8_t>&& bytes, const std::string* keyString);
  bool BeginOpen(std::u16string_view archivePath, const std::string* keyString);
  bool ReadHeader(const uint8_t* bytes, size_t size);
  bool DecodeHeaderBlock(std::vector<uint8_t>&& stored);
  int32_t Fail();
  // Walks `path` from `directory`; see ChangeDirectory. `failedIsLast` tells
  // whether the failing component was the last one.
  int32_t Walk(uint64_t& directory, std::string_view path, ArchiveSearchName* failedName, bool* failedIsLast) const;
  bool FindSubdirectory(uint64_t directory, const ArchiveSearchName& name, uint64_t& out) const;
};

// One open file inside an archive.
struct ArchiveFileStream {
  ArchiveReader* reader = nullptr;
  ArchiveFileEntry entry;
  std::vector<uint8_t> decoded;  // a compressed entry, decoded whole
  bool isDecoded = false;
  StreamValue stream = 0;  // its own plain stream of the archive file
  bool noKey = false;
  ArchiveKey fileKey{};
  int32_t endFlag = 0;
  uint64_t position = 0;
  uint64_t dataFileOffset = 0;  // dataStart + dataOffset
  uint64_t streamPosition = 0;  // where the plain stream stands

  ArchiveFileStream() = default;
  ArchiveFileStream(const ArchiveFileStream&) = delete;
  ArchiveFileStream& operator=(const ArchiveFileStream&) = delete;
  ~ArchiveFileStream() { Close(); }

  // Opens the file an inner path names; a compressed one is decoded now.
  // 0, or -1 (missing, damaged, or memory short).
  int32_t Init(ArchiveReader& reader, std::string_view innerPath, int32_t async);
  // Reads up to `length` bytes; the bytes actually read.
  size_t Read(void* buffer, size_t length);
  // origin 0 from the start, 1 from the position, 2 from the size; clamped
  // (StreamSeekTarget). 0, or -1 for any other origin.
  int32_t Seek(int64_t offset, int32_t origin);
  uint64_t Tell() const { return position; }
  int32_t Eof() const { return endFlag ? -1 : 0; }
  uint64_t Size() const { return entry.size; }
  void Close();
};

// One listing inside an archive.
struct ArchiveFindState {
  const ArchiveReader* reader = nullptr;
  std::string pattern;  // upper-cased
  uint64_t directory = 0;
  uint64_t position = 0;
};

void ArchiveFindClose(ArchiveFindState* state);

// "?" matches one character, "*" (a run counts as one) the shortest run up
// to the first occurrence of the pattern character after it (everything at
// the pattern's end); no backtracking. 0 on a match, -1 otherwise.
int32_t MatchWildcard(std::string_view name, std::string_view pattern);
