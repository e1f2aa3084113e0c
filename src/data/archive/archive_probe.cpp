/*
 * Probes files for an archive header and reads key strings out of scrambled key-store files kept
 * beside the game. A store is read whole into the shared read buffer. A range of it is then
 * unscrambled with CRT random values seeded from one of its own bytes. After that a length, a
 * string spread at a stride, an extension index and a closing byte are read at the offsets its
 * layout gives. ReadKeyFileString uses the first existing non-archive file among its name and
 * extension combinations, and may fall back to ReadGameFileString. Every path that loads a store
 * releases the read buffer before returning.
 */
#include "data/archive/archive_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "data/archive/archive_format.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/game_data/crt_random.h"

const char* const kKeyStoreBaseNames[kKeyStoreBaseNameCount] = {"Game", "List", "Data2", "GameFile", "BasicData2"};
const char* const kKeyStoreExtensions[kKeyStoreExtensionCount] = {".varn",   ".data",    ".pak", ".bin",
                                                                  ".assets", ".content", ".res", ".resource"};

const KeyStoreLayout kKeyStoreLayout = {256, 2, 5, 9, 16, 240, 7, 20, 200, 240, 0x5A};
const KeyStoreLayout kGameFileStoreLayout = {512, 3, -1, 11, 32, 480, 5, 40, 400, 480, 0xA5};

namespace {

std::optional<std::string> Resolve(std::string_view path) {
  std::string base = gGameFolder;
  return ResolveExistingPath(path, base);
}

// Reads at most `limit` bytes from the start of a file; nullopt when it
// cannot be opened (or is not a regular file).
std::optional<std::vector<uint8_t>> ReadFileStart(std::string_view path, size_t limit) {
  std::optional<std::string> real = Resolve(path);
  if (!real) return std::nullopt;
  int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes(limit);
  size_t got = 0;
  bool ok = true;
  // A read interrupted by a signal is retried; an error discards everything read, while end of
  // file only stops the loop.
  while (got < limit) {
    ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  // A file shorter than the limit gives just the bytes it has.
  bytes.resize(got);
  return bytes;
}

// Reads a store whole (at most its layout's size) into the shared buffer and
// unscrambles its range. False when it cannot be read or is shorter than the
// layout: a short store is never read past its end.
bool LoadStore(const std::string& path, const KeyStoreLayout& layout) {
  ReleaseReadBuffer();
  std::optional<std::vector<uint8_t>> bytes = ReadFileStart(path, static_cast<size_t>(layout.size));
  // Rejecting a short store here is what keeps the fixed offsets below inside the buffer, as long
  // as the layout's offsets lie below its size.
  if (!bytes || bytes->size() < static_cast<size_t>(layout.size)) return false;
  gReadBuffer.assign(bytes->begin(), bytes->end());
  gReadPos = 0;
  // The seed is the byte at seedAt as stored, read before any byte is xored; the sequence then
  // gives one value per byte of the range, in order from its start.
  CrtSrand(gReadBuffer[static_cast<size_t>(layout.seedAt)]);
  for (int32_t i = layout.rangeBegin; i < layout.rangeEnd; ++i)
    gReadBuffer[static_cast<size_t>(i)] ^= static_cast<uint8_t>(CrtRand() >> layout.shift);
  return true;
}

std::string CollectString(const KeyStoreLayout& layout, int32_t length) {
  std::string text;
  if (length <= 0) return text;
  // The stride is rounded down: a stride constant of 200 and length 7 give stride 28. The zero
  // check above also keeps this from dividing by zero.
  int32_t stride = layout.strideConstant / length;
  for (int32_t i = 0; i < length; ++i)
    text.push_back(static_cast<char>(gReadBuffer[static_cast<size_t>(layout.stringAt + i * stride)]));
  return text;
}

bool ClosingByteHolds(const KeyStoreLayout& layout) {
  return gReadBuffer[static_cast<size_t>(layout.closingAt)] == layout.closingValue;
}

std::string FolderOf(int32_t mode) {
  std::string folder = gGameFolder;
  if (mode == 0) folder += gDataFolderName;  // already ends with "/"
  return folder;
}

}  // namespace

int32_t ProbeArchiveFile(std::string_view pathUtf8) {
  std::optional<std::vector<uint8_t>> bytes = ReadFileStart(pathUtf8, kArchiveHeaderSize);
  // An unopenable file whose extension-stripped stem resolves counts as a folder in place of the
  // archive; a path with no dot uses itself as the stem.
  if (!bytes) {
    size_t dot = pathUtf8.find_last_of('.');
    std::string_view stem = dot == std::string_view::npos ? pathUtf8 : pathUtf8.substr(0, dot);
    return (!stem.empty() && Resolve(stem)) ? kProbeFolderInstead : kProbeMissing;
  }
  bytes->resize(kArchiveHeaderSize, 0);  // a short file reads as zeros past its end
  ArchiveHeader header = ParseArchiveHeader(bytes->data());
  // The magic is checked before the version, so a non-archive file never reports another version.
  if (header.magic != kArchiveMagic) return kProbeNotArchive;
  if (header.version != kArchiveVersion) return kProbeOtherVersion;
  // Kinds other than 0, 300 and 314 give kProbeOtherKind.
  switch (header.Kind()) {
    case 0: return kProbeKind0;
    case 300: return kProbeKind300;
    case 314: return kProbeKind314;
    default: return kProbeOtherKind;
  }
}

std::string ReadGameFileString(int32_t mode) {
  if (mode != 0) return {};
  const KeyStoreLayout& layout = kGameFileStoreLayout;
  std::string text;
  if (LoadStore(gGameFolder + "GameFile.data", layout)) {
    // The length is a single byte, at most 255 before the limit check; if the check or the closing
    // byte fails, the text stays empty.
    int32_t length = gReadBuffer[static_cast<size_t>(layout.lengthAt)];
    if (length <= kKeyStoreMaxLength && ClosingByteHolds(layout)) text = CollectString(layout, length);
  }
  ReleaseReadBuffer();
  return text;
}

std::string ReadKeyFileString(int32_t mode, std::string* extension) {
  if (mode != 0 && mode != -1) return {};
  const std::string folder = FolderOf(mode);
  std::string store;
  // Base names are tried in order, each with every extension. The first one that resolves and does
  // not probe as an archive is used, and the outer loop stops there.
  for (int32_t b = 0; b < kKeyStoreBaseNameCount && store.empty(); ++b) {
    for (int32_t e = 0; e < kKeyStoreExtensionCount; ++e) {
      std::string candidate = folder + kKeyStoreBaseNames[b] + kKeyStoreExtensions[e];
      if (Resolve(candidate) && ProbeArchiveFile(candidate) == kProbeNotArchive) {
        store = candidate;
        break;
      }
    }
  }
  // No candidate qualifies: there is no store, and no key string.
  if (store.empty()) return {};
  const KeyStoreLayout& layout = kKeyStoreLayout;
  if (!LoadStore(store, layout)) {
    ReleaseReadBuffer();
    return {};
  }
  int32_t length = gReadBuffer[static_cast<size_t>(layout.lengthAt)];
  int32_t index = gReadBuffer[static_cast<size_t>(layout.indexAt)];
  // Both are single bytes; an index past the extension list is rejected before it indexes
  // kKeyStoreExtensions.
  if (length > kKeyStoreMaxLength || index >= kKeyStoreExtensionCount) {
    ReleaseReadBuffer();
    return {};
  }
  // In mode 0 an empty string defers to the game file store. In mode -1 it goes on and returns
  // empty text, with the extension set if the closing byte holds.
  if (length == 0 && mode == 0) {
    ReleaseReadBuffer();
    return ReadGameFileString(0);
  }
  std::string text = CollectString(layout, length);
  // The string is collected first but discarded when the closing byte does not match.
  if (!ClosingByteHolds(layout)) {
    ReleaseReadBuffer();
    return {};
  }
  if (extension) *extension = kKeyStoreExtensions[index];
  ReleaseReadBuffer();
  return text;
}
