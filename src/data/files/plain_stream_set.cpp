// The plain set of the stream table: the real folders, with game paths
// ("\" separators, any letter case) resolved against them. The current folder
// of ChDir / GetDir is kept here; the process's own is never changed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/stream_functions.h"
#include "platform/platform.h"

namespace {

// The size is fixed at open. position is this layer's own offset: reads use pread and never move
// the descriptor's offset. endFlag is set when a read reaches the end and cleared by a seek.
struct PlainStream {
  int fd = -1;
  uint64_t size = 0;
  uint64_t position = 0;
  int32_t endFlag = 0;
};

// StreamValue is the handle PlainOpen returns; only handles made there may be cast back.
PlainStream* AsPlain(StreamValue stream) { return reinterpret_cast<PlainStream*>(stream); }

std::mutex gCurrentFolderMutex;
// Set only by PlainChDir and cleared by ResetDataFileCurrentFolder; read through
// DataFileCurrentFolder under gCurrentFolderMutex.
std::u16string gCurrentFolder;  // empty: the game folder, else the process's

std::string FolderUtf8() { return PlatformUtf16ToUtf8(DataFileCurrentFolder()); }

// A game path made full against the layer's current folder, as UTF-8 with
// "/" separators (drive letters have no meaning here and are dropped).
std::string HostPath(const char16_t* path) {
  // A null path counts as empty. A leading run of ASCII letters or digits followed by ":" is
  // dropped, so "C:\\Game\\a.png" becomes "/Game/a.png".
  std::string text = PlatformUtf16ToUtf8(path ? std::u16string_view(path) : std::u16string_view());
  std::replace(text.begin(), text.end(), '\\', '/');
  size_t p = 0;
  while (p < text.size() && ((text[p] >= 'A' && text[p] <= 'Z') || (text[p] >= 'a' && text[p] <= 'z') ||
                             (text[p] >= '0' && text[p] <= '9')))
    ++p;
  if (p > 0 && p < text.size() && text[p] == ':') text.erase(0, p + 1);
  return text;
}

std::optional<std::string> ResolveHost(const char16_t* path) {
  std::string host = HostPath(path);
  if (host.empty()) return std::nullopt;
  // An empty path is never found. A rooted path is walked from "/", any other from the layer's
  // current folder.
  return ResolveExistingPath(host, host[0] == '/' ? std::string() : FolderUtf8());
}

StreamValue PlainOpen(const char16_t* path, int32_t, int32_t, int32_t) {
  auto real = ResolveHost(path);
  // Only files inside the game folder are read, whatever links lie between.
  if (!real || !LiesInsideGameFolder(*real)) return 0;
  int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  // fstat checks the descriptor actually opened, so a folder or a device opened under the name is
  // refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  // Owned by the caller until PlainClose, which deletes it.
  auto* s = new PlainStream;
  s->fd = fd;
  s->size = static_cast<uint64_t>(st.st_size);
  return reinterpret_cast<StreamValue>(s);
}

int32_t PlainClose(StreamValue stream) {
  if (!stream) return -1;
  PlainStream* s = AsPlain(stream);
  // The stream is freed even when close fails; only the result reports it.
  int result = ::close(s->fd);
  delete s;
  return result == 0 ? 0 : -1;
}

uint64_t PlainTell(StreamValue stream) { return stream ? AsPlain(stream)->position : 0; }

int32_t PlainSeek(StreamValue stream, int64_t offset, int32_t origin) {
  if (!stream) return -1;
  PlainStream& s = *AsPlain(stream);
  // A refused seek returns -1 and leaves the end flag as it was; a successful one clears the flag.
  if (!StreamSeekTarget(s.position, s.size, offset, origin, s.position)) return -1;
  s.endFlag = 0;
  return 0;
}

size_t PlainRead(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream) {
  // A zero block size returns 0 before the division below.
  if (!stream || blockSize == 0) return 0;
  PlainStream& s = *AsPlain(stream);
  if (s.position >= s.size) {
    s.endFlag = 1;
    return 0;
  }
  uint64_t left = s.size - s.position;
  // Only whole blocks are read, and clamping first keeps blockSize * blockCount within what is
  // left, so it cannot overflow. Size 10, position 4, block 4, count 3: 6 bytes are left, 6 / 4
  // gives 1 block and 4 bytes are read.
  if (blockCount > left / blockSize) {
    blockCount = static_cast<size_t>(left / blockSize);
    if (blockCount == 0) {
      s.endFlag = 1;
      return 0;
    }
  }
  size_t want = blockSize * blockCount;
  size_t got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (got < want) {
    // Reads at the layer's own offset; short reads continue, EINTR is retried, and 0 or an error
    // stops the loop.
    ssize_t n = ::pread(s.fd, out + got, want - got, static_cast<off_t>(s.position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  s.position += got;
  // position moves by every byte read, but only whole blocks are counted: 6 bytes read with block
  // size 4 advance position by 6 and return 1.
  return got / blockSize;
}

// Nonzero (-1) once a read has reached the end.
int32_t PlainEof(StreamValue stream) { return stream && AsPlain(stream)->endFlag ? -1 : 0; }
int32_t PlainIdleCheck(StreamValue) { return 1; }
int32_t PlainIsArchive(StreamValue) { return 0; }

int32_t PlainChDir(const char16_t* path) {
  auto real = ResolveHost(path);
  if (!real) return -1;
  struct stat st {};
  // The path is resolved and must be an existing folder. ConvertFullPath then makes it full
  // against the folder GetDir reports; the process's folder is untouched.
  if (::stat(real->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  std::u16string full = ConvertFullPath(PlatformUtf8ToUtf16(*real));
  std::lock_guard<std::mutex> lock(gCurrentFolderMutex);
  gCurrentFolder = full;
  return 0;
}

int32_t PlainGetDir(std::u16string* out) {
  if (!out) return -1;
  *out = DataFileCurrentFolder();
  return 0;
}

int32_t PlainGetDirS(char16_t* buffer, size_t bufferBytes) {
  size_t units = bufferBytes / sizeof(char16_t);
  if (!buffer || units == 0) return -1;
  std::u16string folder = DataFileCurrentFolder();
  // bufferBytes counts bytes: 10 bytes hold 5 units, so at most 4 characters and the NUL. The
  // folder is cut to fit, and the NUL is always written.
  size_t n = std::min(folder.size(), units - 1);
  std::copy(folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return 0;
}

// ---- Directory search.

struct PlainFind {
  // Every match is gathered at FindFirst; changes to the folder after that are not seen.
  std::vector<FileInfo> entries;
  size_t next = 0;
};

char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows-style wildcard match: "*" any run, "?" one byte, letters in any case.
bool MatchWildcard(std::string_view pattern, std::string_view name) {
  // On a mismatch the last "*" takes one more byte and matching resumes. "*.png" against "a.b.png"
  // first fails at ".b" and then matches from the second dot.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldChar(pattern[p]) == FoldChar(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Any trailing "*" matches empty, so "a*" matches "a".
  return p == pattern.size();
}

FileDateTime LocalDateTime(time_t t) {
  struct tm parts {};
  localtime_r(&t, &parts);
  // struct tm counts years from 1900 and months from 0; these become the calendar year and a month
  // from 1 to 12.
  return FileDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

FileInfo MakeInfo(const std::string& name, const struct stat& st) {
  FileInfo info;
  info.name = PlatformUtf8ToUtf16(name);
  // Names are cut to 259 UTF-16 units.
  if (info.name.size() > 259) info.name.resize(259);
  info.isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
  // A folder reports size 0.
  info.size = info.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  // The earliest time the file system keeps stands for the creation time.
  info.creationTime = LocalDateTime(std::min(st.st_mtim.tv_sec, st.st_ctim.tv_sec));
  info.lastWriteTime = LocalDateTime(st.st_mtim.tv_sec);
  return info;
}

FindHandle PlainFindFirst(const char16_t* path, FileInfo* info) {
  std::string host = HostPath(path);
  size_t cut = host.find_last_of('/');
  std::string folder = cut == std::string::npos ? std::string() : host.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? host : host.substr(cut + 1);
  if (pattern.empty()) return -1;
  // "*.*" is taken as every name, including names without a dot, as in Windows searches.
  if (pattern == "*.*") pattern = "*";
  std::optional<std::string> real;
  // With no folder part the current folder is used as it stands, already full, without a lookup.
  if (folder.empty())
    real = FolderUtf8();
  else
    real = ResolveExistingPath(folder, folder[0] == '/' ? std::string() : FolderUtf8());
  // Only folders inside the game folder are listed.
  if (!real || !LiesInsideGameFolder(*real)) return -1;
  DIR* dir = ::opendir(real->empty() ? "." : real->c_str());
  if (!dir) return -1;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  // Names are sorted by bytes so results come in a fixed order; "." and ".." are not skipped and
  // match "*" like other names.
  std::sort(names.begin(), names.end());
  auto find = std::make_unique<PlainFind>();
  for (const auto& name : names) {
    if (!MatchWildcard(pattern, name)) continue;
    struct stat st {};
    std::string full = (real->empty() || real->back() == '/') ? *real + name : *real + "/" + name;
    // stat follows links, so a link reports what it points to, and a link to nothing is dropped.
    if (::stat(full.c_str(), &st) != 0) continue;
    find->entries.push_back(MakeInfo(name, st));
  }
  // With no match nothing is allocated, and there is no handle to close.
  if (find->entries.empty()) return -1;
  if (info) *info = find->entries[0];
  find->next = 1;
  // The handle owns the PlainFind until PlainFindClose deletes it.
  return reinterpret_cast<FindHandle>(find.release());
}

int32_t PlainFindNext(FindHandle handle, FileInfo* info) {
  // -1 and 0 are never handles from PlainFindFirst.
  if (handle == -1 || handle == 0) return -1;
  auto* find = reinterpret_cast<PlainFind*>(handle);
  if (find->next >= find->entries.size()) return -1;
  if (info) *info = find->entries[find->next];
  ++find->next;
  return 0;
}

int32_t PlainFindClose(FindHandle handle) {
  if (handle == -1 || handle == 0) return -1;
  delete reinterpret_cast<PlainFind*>(handle);
  return 0;
}

}  // namespace

// Constant-initialised, so the table is ready before any other initialiser runs.
constinit StreamFunctions gStreamFunctions = {PlainOpen,    PlainClose,     PlainTell,      PlainSeek,     PlainRead,
                                              PlainEof,     PlainIdleCheck, PlainIsArchive, PlainChDir,    PlainGetDir,
                                              PlainGetDirS, PlainFindFirst, PlainFindNext,  PlainFindClose};

// A separate table that stays the plain set whatever is later stored in gStreamFunctions.
const StreamFunctions& PlainStreamFunctions() {
  static constexpr StreamFunctions kPlain = {PlainOpen,    PlainClose,     PlainTell,      PlainSeek,     PlainRead,
                                             PlainEof,     PlainIdleCheck, PlainIsArchive, PlainChDir,    PlainGetDir,
                                             PlainGetDirS, PlainFindFirst, PlainFindNext,  PlainFindClose};
  return kPlain;
}

std::u16string DataFileCurrentFolder() {
  {
    std::lock_guard<std::mutex> lock(gCurrentFolderMutex);
    if (!gCurrentFolder.empty()) return gCurrentFolder;
  }
  // With no folder set by ChDir, the game folder is used, and failing that the process's folder;
  // the lock is released first.
  std::string folder = gGameFolder;
  if (folder.empty()) {
    // When getcwd fails the folder stays empty and an empty string is returned.
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) folder = buffer;
  }
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // Trailing separators were removed, except for a lone "/".
  return PlatformUtf8ToUtf16(folder);
}

// After this the layer follows gGameFolder again.
void ResetDataFileCurrentFolder() {
  std::lock_guard<std::mutex> lock(gCurrentFolderMutex);
  gCurrentFolder.clear();
}
