// Streams over the files of an archive.
#include <algorithm>
#include <cstring>

#include "data/archive/archive_entry.h"
#include "data/archive/archive_reader.h"

namespace {

const StreamFunctions& Plain() { return PlainStreamFunctions(); }

}  // namespace

// Finds the entry, opens a plain stream over the archive file unless the archive is in memory,
// derives the file key unless the archive has none, and checks that the stored range lies inside
// the archive. Raw entries are read on demand; LZ or Huffman entries are decoded whole here.
int32_t ArchiveFileStream::Init(ArchiveReader& owner, std::string_view innerPath, int32_t) {
  Close();
  std::optional<ArchiveFoundFile> found = owner.FindFile(innerPath);
  if (!found) return -1;
  reader = &owner;
  entry = found->entry;
  noKey = owner.noKey;
  auto fail = [this]() {
    Close();
    return -1;
  };
  if (!owner.inMemory) {
    stream = Plain().Open(owner.path.c_str(), 0, 1, 0);
    if (!stream) return fail();
  }
  if (!noKey) fileKey = DeriveArchiveKey(owner.FileKeyString(entry, found->directory));
  if (entry.size == 0) return 0;  // empty: nothing of it is read or deciphered

  uint64_t stored = 0, end = 0;
  if (!ArchiveStoredLength(entry, owner.header.huffmanKB, stored)) return fail();
  // Each sum is checked against kArchiveNone first, so dataStart + dataOffset + stored cannot wrap
  // past 64 bits.
  if (owner.header.dataStart > kArchiveNone - entry.dataOffset) return fail();
  dataFileOffset = owner.header.dataStart + entry.dataOffset;
  if (dataFileOffset > kArchiveNone - stored) return fail();
  end = dataFileOffset + stored;
  if (end > owner.fileSize) return fail();
  if (!entry.IsLz() && !entry.IsHuffman()) {
    // Raw: read on demand. Its size must be its stored length.
    return 0;
  }

  // The reader's last decoded buffer is taken over when its offset and size match; moving it out
  // and resetting recentOffset keeps a second stream from taking it too.
  if (owner.recentOffset == dataFileOffset && owner.recentDecoded.size() == entry.size) {
    decoded = std::move(owner.recentDecoded);
    owner.recentOffset = kArchiveNone;
    isDecoded = true;
    return 0;
  }
  std::vector<uint8_t> copy;
  const uint8_t* bytes = nullptr;
  if (owner.inMemory) {
    bytes = owner.image.data() + dataFileOffset;  // deciphered when the image was loaded
  } else {
    if (!ArchiveTryResize(copy, stored)) return fail();
    if (Plain().Seek(stream, static_cast<int64_t>(dataFileOffset), 0) != 0) return fail();
    if (Plain().Read(copy.data(), 1, copy.size(), stream) != copy.size()) return fail();
    streamPosition = end;
    // The cipher position starts at entry.size, the same origin Read uses with entry.size +
    // position, so both paths line up.
    if (!noKey) XorArchiveBytes(copy.data(), copy.size(), fileKey, entry.size);
    bytes = copy.data();
  }
  if (!DecodeArchiveEntry(bytes, static_cast<size_t>(stored), entry, owner.header.huffmanKB, decoded)) return fail();
  isDecoded = true;
  return 0;
}

// Copies at most what is left before entry.size, e.g. a 100-byte entry at position 90 asked for 50
// gives 10. A call made at the end sets endFlag; later calls return 0 until Seek clears it.
size_t ArchiveFileStream::Read(void* buffer, size_t length) {
  if (!reader || endFlag) return 0;
  if (position >= entry.size) {
    endFlag = 1;
    return 0;
  }
  uint64_t left = entry.size - position;
  size_t count = left < length ? static_cast<size_t>(left) : length;
  auto* out = static_cast<uint8_t*>(buffer);
  if (isDecoded) {
    std::memcpy(out, decoded.data() + position, count);
  } else if (reader->inMemory) {
    std::memcpy(out, reader->image.data() + dataFileOffset + position, count);
  } else {
    uint64_t at = dataFileOffset + position;
    // The plain stream is moved only on the first read or after a Seek; sequential reads continue
    // where the last one stopped.
    if (streamPosition != at) {
      if (Plain().Seek(stream, static_cast<int64_t>(at), 0) != 0) return 0;
      streamPosition = at;
    }
    count = Plain().Read(out, 1, count, stream);
    streamPosition += count;
    if (!noKey) XorArchiveBytes(out, count, fileKey, entry.size + position);
  }
  position += count;
  endFlag = 0;
  return count;
}

int32_t ArchiveFileStream::Seek(int64_t offset, int32_t origin) {
  if (!StreamSeekTarget(position, entry.size, offset, origin, position)) return -1;
  endFlag = 0;
  return 0;
}

// A decoded buffer goes back to the reader with its offset, so reopening the same entry next skips
// decoding; every field is then reset so Init can run again.
void ArchiveFileStream::Close() {
  if (stream) Plain().Close(stream);
  stream = 0;
  if (isDecoded && reader) {
    reader->recentOffset = dataFileOffset;
    reader->recentDecoded = std::move(decoded);
  }
  decoded.clear();
  decoded.shrink_to_fit();
  isDecoded = false;
  reader = nullptr;
  entry = ArchiveFileEntry{};
  noKey = false;
  endFlag = 0;
  position = 0;
  dataFileOffset = 0;
  streamPosition = 0;
}
