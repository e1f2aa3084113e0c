#include "data/files/data_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "data/files/scrambler.h"
#include "data/files/stream_functions.h"
#include "data/text/char_codes.h"
#include "platform/owned_handle.h"
#include "platform/platform.h"

ReadBytes gReadBuffer;
int32_t gReadPos = 0;
int32_t gReadTextIsUtf8 = 0;
bool gReadOverrun = false;

namespace {

// The file behind a window, while a stream is open.
struct ReadStream {
  OwnedHandle handle;   // none: gReadBuffer holds all there is to read
  int64_t unread = 0;   // the file's bytes after the window
  bool failed = false;  // the file ended before its size
};

ReadStream gStream;

// Large enough that refills are few, small enough to stay in the cache.
constexpr size_t kDefaultChunkSize = size_t{256} << 10;
size_t gChunkSize = kDefaultChunkSize;

int64_t BufferSize() { return static_cast<int64_t>(gReadBuffer.size()); }

// Moves the window on so that it holds `count` bytes from gReadPos; false
// when the file has fewer left. The unread part of the window moves to the
// front and the file is read on behind it.
bool RefillWindow(int64_t count) {
  if (!gStream.handle) return false;
  const int64_t kept = BufferSize() - gReadPos;
  if (count - kept > gStream.unread) return false;
  const int64_t wanted = std::max<int64_t>(count, static_cast<int64_t>(gChunkSize));
  const int64_t added = std::min(gStream.unread, wanted - kept);
  std::memmove(gReadBuffer.data(), gReadBuffer.data() + gReadPos, static_cast<size_t>(kept));
  gReadBuffer.resize(static_cast<size_t>(kept));  // a growth below copies only these
  gReadBuffer.resize(static_cast<size_t>(kept + added));
  gReadPos = 0;
  const int64_t got = DataFileRead(gReadBuffer.data() + kept, added, gStream.handle.get());
  if (got == added) {
    gStream.unread -= added;
    return true;
  }
  // Cut while being read: what came is all there is.
  gStream.failed = true;
  gStream.unread = 0;
  gReadBuffer.resize(static_cast<size_t>(kept + std::max<int64_t>(got, 0)));
  return count <= BufferSize();
}

// True when `count` more bytes can be read; otherwise the read fails: the
// position goes to the end and the overrun is recorded.
inline bool Take(int64_t count) {
  if (gReadPos >= 0 && count >= 0 && count <= BufferSize() - gReadPos) return true;  // the common case
  if (EnsureReadBytes(count)) return true;
  MarkReadOverrun();
  return false;
}

// Where each header form keeps its values.
struct HeaderLayout {
  int32_t size;
  int32_t seedOffsets[3];
  int32_t sumOffset;
  int32_t utf8Offset;
  int32_t letterOffsets[4];
  int32_t kindOffset;
};

constexpr HeaderLayout kStandardLayout = {10, {0, 3, 9}, 2, 6, {1, 4, 5, 7}, 8};
constexpr HeaderLayout kGameDatLayout = {10, {0, 8, 6}, 2, 9, {1, 4, 5, 7}, 8};
constexpr HeaderLayout kMapLayout = {20, {0, 3, 9}, 2, 16, {10, 11, 12, 13}, 14};

const HeaderLayout& LayoutOf(DataFileHeaderKind kind) {
  switch (kind) {
    case DataFileHeaderKind::GameDat: return kGameDatLayout;
    case DataFileHeaderKind::Map: return kMapLayout;
    case DataFileHeaderKind::Standard: break;
  }
  return kStandardLayout;
}

}  // namespace

uint8_t ReadByte() {
  if (!Take(1)) return 0;
  return gReadBuffer[static_cast<size_t>(gReadPos++)];
}

int16_t ReadInt16() {
  if (!Take(2)) return 0;
  const uint8_t* p = gReadBuffer.data() + gReadPos;
  gReadPos += 2;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int32_t ReadInt32() {
  if (!Take(4)) return 0;
  const uint8_t* p = gReadBuffer.data() + gReadPos;
  gReadPos += 4;
  return LoadInt32Le(p);
}

namespace {

// Reads one text field and hands the text's bytes (up to the first NUL, not
// yet converted) to `take`; false after an overrun. A length of 0 or less
// gives no text.
template <class Take_>
inline bool ReadStringBytes(Take_ take) {
  if (!Take(4)) return false;
  const int32_t length = LoadInt32Le(gReadBuffer.data() + gReadPos);
  gReadPos += 4;
  if (gReadOverrun) return false;  // an earlier overrun stands
  if (length <= 0) {
    // No text at all (the NUL is always counted): a damaged length.
    if (length < 0) Take(-1);
    return !gReadOverrun;
  }
  if (!Take(length)) return false;
  const char* start = reinterpret_cast<const char*>(gReadBuffer.data() + gReadPos);
  const size_t readable = static_cast<size_t>(BufferSize() - gReadPos);
  gReadPos += length;
  take(std::string_view(start, TextFieldSize(start, static_cast<size_t>(length), readable)));
  return true;
}

}  // namespace

bool ReadStringInto(std::string& text) {
  text.clear();
  return ReadStringBytes([&](std::string_view bytes) {
    if (gReadTextIsUtf8 == 1) {
      text.assign(bytes);
    } else {
      text = CodePageToUtf8(bytes, nullptr, GameLocaleName());
    }
  });
}

std::string ReadString() {
  std::string text;
  ReadStringInto(text);
  return text;
}

bool EnsureReadBytes(int64_t count) {
  if (gReadPos < 0) gReadPos = 0;
  if (count >= 0 && count <= BufferSize() - gReadPos) return true;
  return count >= 0 && RefillWindow(count);
}

void MarkReadOverrun() {
  // The end of the file: a stream reads no further.
  gReadPos = static_cast<int32_t>(BufferSize());
  gStream.unread = 0;
  gReadOverrun = true;
}

int64_t ReadBytesLeft() {
  if (gReadPos < 0) return BufferSize() + gStream.unread;
  return std::max<int64_t>(0, BufferSize() - gReadPos) + gStream.unread;
}

int32_t ReadCount(int64_t minBytes) {
  const int32_t count = ReadInt32();
  if (gReadOverrun || count < 0 || count * minBytes > ReadBytesLeft()) return -1;
  return count;
}

bool LoadReadBuffer(const std::string& path) {
  ReleaseReadBuffer();
  int64_t size = DataFileSize(path);
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) return false;
  int32_t handle = DataFileOpen(path, 0);
  if (handle == 0) return false;
  gReadBuffer.resize(static_cast<size_t>(size));
  int64_t got = size > 0 ? DataFileRead(gReadBuffer.data(), size, handle) : 0;
  PlatformCloseHandle(handle);
  if (got != size) {
    ReleaseReadBuffer();
    return false;
  }
  gReadPos = 0;
  gReadOverrun = false;
  return true;
}

bool OpenReadStream(const std::string& path) {
  ReleaseReadBuffer();
  int64_t size = DataFileSize(path);
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) return false;
  int32_t handle = DataFileOpen(path, 0);
  if (handle == 0) return false;
  gStream = ReadStream{OwnedHandle(handle), size, false};
  gReadBuffer.reserve(gChunkSize);
  return true;
}

bool ReadStreamFailed() { return gStream.failed; }

void SetReadStreamChunkSize(size_t bytes) { gChunkSize = bytes == 0 ? kDefaultChunkSize : bytes; }

bool BeginDataFile(DataFileHeaderKind kind, char kindLetter, DataFileHeaderInfo& info) {
  const HeaderLayout& layout = LayoutOf(kind);
  info = DataFileHeaderInfo{};
  info.headerSize = layout.size;
  gReadPos = 0;
  if (!EnsureReadBytes(layout.size)) {
    MarkReadOverrun();
    return false;
  }
  for (int i = 0; i < 3; ++i) info.seeds[i] = gReadBuffer[static_cast<size_t>(layout.seedOffsets[i])];
  // Unscrambling and the final check run over the whole file at once: a
  // stream's file is read whole here (the window still starts at the file's
  // start).
  if ((info.seeds[0] != 0 || info.seeds[1] != 0 || info.seeds[2] != 0) && !EnsureReadBytes(ReadBytesLeft())) {
    MarkReadOverrun();
    return false;
  }
  const uint8_t* header = gReadBuffer.data();
  info.expectedSum = header[layout.sumOffset];
  gReadPos = layout.size;
  gReadOverrun = false;

  static constexpr char kLetters[4] = {'V', 'A', 'R', 'N'};
  bool plain = header[layout.kindOffset] == static_cast<uint8_t>(kindLetter);
  for (int i = 0; i < 4; ++i) plain = plain && header[layout.letterOffsets[i]] == static_cast<uint8_t>(kLetters[i]);
  int32_t utf8 = header[layout.utf8Offset] == 'U' ? 1 : 0;
  if (kind == DataFileHeaderKind::GameDat) gReadTextIsUtf8 = utf8;
  if (!plain) {
    ScrambleFileBuffer(gReadBuffer.data(), gReadBuffer.size(), layout.size, static_cast<int32_t>(BufferSize()), 3,
                       info.seeds, 0, nullptr, std::string());
  }
  gReadTextIsUtf8 = utf8;
  return true;
}

void FinishDataFile(const DataFileHeaderInfo& info, const std::string& path) {
  if (info.seeds[0] == 0 && info.seeds[1] == 0 && info.seeds[2] == 0) return;
  if (BufferSize() < info.headerSize) return;
  uint8_t expected = info.expectedSum;
  int32_t end = std::clamp<int32_t>(gReadPos, info.headerSize, static_cast<int32_t>(BufferSize()));
  ScrambleFileBuffer(gReadBuffer.data(), gReadBuffer.size(), info.headerSize, end, 0, nullptr, 1, &expected, path);
}

void ReleaseReadBuffer() {
  gStream = ReadStream{};
  // Loads come one after another at start-up and on every map change; keeping
  // the storage of an ordinary file saves mapping fresh pages for the next.
  constexpr size_t kKeptCapacity = size_t{64} << 20;
  gReadBuffer.clear();
  if (gReadBuffer.capacity() > kKeptCapacity) gReadBuffer.shrink_to_fit();
  gReadPos = 0;
  gReadOverrun = false;
}
