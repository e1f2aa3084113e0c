/*
 * File-system helpers for the game's writes: folder creation, replacing a file's contents,
 * creating a file only when its name is free, and moving one folder's contents into another. Each
 * write first goes to a temporary file made by CreateFileBeside. That file is then renamed over
 * the target (FinishReplace) or moved to a free name (RenameWithoutReplacing). Afterwards the
 * parent folder's cached listing is invalidated so that the path resolver sees the result. Game
 * names are passed through ResolvePathForWrite or ResolveExistingPath first, so they land in
 * existing folders whatever their letter case.
 */
#include "data/files/path_utils.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/files/path_resolver.h"
#include "data/text/text_utils.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Applies to MoveFolder paths after WithSlash, so the added trailing "/" counts towards it.
constexpr size_t kMaxFolderPathBytes = 259;

// "a/b/" gives "a", "x" gives "." and "/x" gives "/".
std::string ParentOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t cut = trimmed.find_last_of('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return trimmed.substr(0, cut);
}

std::string WithSlash(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

// Compares component by component with ASCII case folded. Outer "/g/Save/" (its trailing empty
// element skipped) and inner "/g/save/x" give true, as does the same path.
bool InsideOrSame(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || FoldAsciiCase(i->string()) != FoldAsciiCase(o->string())) return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A write may be partial, so the loop continues from where it stopped; EINTR is retried, and a
    // zero-byte write counts as failure so the loop cannot spin.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Flushes a folder's entries (a rename into it) to the disk.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Renames a complete temporary file over the target (a link there is
// replaced, never followed), or removes it when it is not complete.
bool FinishReplace(const std::string& temporary, const std::string& target, bool complete) {
  // rename replaces the target in one step. The listing is invalidated in either case, because the
  // temporary file was created in that folder.
  bool ok = complete && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  if (ok) SyncFolder(ParentOf(target));
  InvalidateFolderListing(ParentOf(target));
  return ok;
}

// Stops at the first failure and returns 0; entries moved before then stay moved.
int32_t MoveContents(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::create_directory(target, error);
  // The result of create_directory is ignored; only this check decides, so a target folder that
  // already exists is accepted.
  if (!fs::is_directory(target, error)) return 0;
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(source, error);
  if (error) return 0;
  // Entries are gathered and sorted before anything moves, so the order is fixed and removals
  // cannot disturb the iteration.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return 0;
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    // Every dotted name is skipped, so hidden entries stay in the source.
    if (name.empty() || name[0] == '.') continue;
    // A link is never followed, in the source (moving would empty wherever
    // it leads) or as a folder of the target: links stay where they are.
    if (entry.is_symlink(error)) continue;
    if (entry.is_directory(error)) {
      // A link standing at the target subfolder's name is left alone, and that subfolder is not
      // moved.
      if (fs::is_symlink(target / name, error)) continue;
      if (MoveContents(entry.path(), target / name) == 0) return 0;
      // fs::remove deletes only an empty folder, so a source subfolder that still holds dotted or
      // link entries stays; the error is ignored.
      fs::remove(entry.path(), error);
    } else {
      // A link in the target is replaced, not written through.
      if (!ReplaceFileWithCopy(entry.path().string(), (target / name).string())) return 0;
      fs::remove(entry.path(), error);
    }
  }
  return 1;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path, int32_t strict) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
  if (path == "..") return false;
  // Because the search starts at byte 1, a leading ".." passes this test; "../x" is then refused
  // by the "./" test below, since it contains "./".
  if (path.size() > 1 && path.find("..", 1) != std::string_view::npos) return false;
  for (std::string_view refused : {":", "%", "./", ".\\"}) {
    if (path.find(refused) != std::string_view::npos) return false;
  }
  if (strict > 0 && (path.find("../") != std::string_view::npos || path.find("..\\") != std::string_view::npos))
    return false;
  return true;
}

std::string CreateDirectoryPath(std::string_view path, std::string_view base) {
  // Every ".." is removed as text after "\" becomes "/", so "a..b/c" becomes "ab/c".
  std::string relative = ReplaceAll(ReplaceAll(path, "\\", "/"), "..", "");
  std::string folder = ReplaceAll(base, "//", "/");
  if (relative.size() > 1) {
    size_t start = 0;
    // Only prefixes that end in "/" are created. "Save\\Slot\\a.txt" under "/g/" creates
    // "/g/Save/" and then "/g/Save/Slot/", and returns "a.txt".
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
      folder += relative.substr(start, slash - start);
      folder += "/";
      start = slash + 1;
      // An existing folder in another letter case is used as it stands.
      std::string real = ResolvePathForWrite(folder);
      // A failing mkdir, such as for a folder that already exists, is ignored. Carrying on from
      // the real spelling puts each later folder under the existing one.
      if (::mkdir(real.c_str(), 0755) == 0) InvalidateFolderListing(ParentOf(real));
      folder = WithSlash(real);
    }
  }
  size_t last = relative.find_last_of('/');
  return last == std::string::npos ? relative : relative.substr(last + 1);
}

bool IsMovieFileName(std::string_view name) {
  // The dot must sit fourth from the end, and only the three bytes after it are compared, with
  // case folded.
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  std::string extension = FoldAsciiCase(name.substr(name.size() - 3));
  return extension == "avi" || extension == "mp4" || extension == "mpg" || extension == "ogv";
}

std::string GetProgramFolder() {
  std::error_code error;
  // Reads the link the Linux proc file system keeps for the running program; "./" when it cannot
  // be read.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return WithSlash(program.parent_path().string());
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE fails with EEXIST when anything holds the name. Only EINVAL and ENOSYS, which
  // file systems or kernels without the flag return, lead to the link fallback.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without the no-replace rename: a hard link fails when the
  // name is taken, and the old name goes once the new one holds the file.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

NewFileResult WriteNewFile(const std::string& realPath, std::string_view bytes) {
  std::string temporary;
  const int fd = CreateFileBeside(realPath, ".writing", &temporary);
  if (fd < 0) return NewFileResult::Failed;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // close can report a write error, so its result counts. A failed write is then reported as EIO,
  // which removes the temporary file and gives Failed.
  ok = ::close(fd) == 0 && ok;
  const int error = ok ? RenameWithoutReplacing(temporary, realPath) : EIO;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error == EEXIST ? NewFileResult::NameTaken : NewFileResult::Failed;
  }
  InvalidateFolderListing(ParentOf(realPath));
  return NewFileResult::Written;
}

int CreateFileBeside(const std::string& realPath, std::string_view suffix, std::string* temporary) {
  // Sixty-two characters, so six picks give about 5.7e10 names.
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Mixing the process id, a counter shared by all threads and the clock keeps names from
    // concurrent callers apart before the first attempt.
    uint64_t seed = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
                    static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string name = realPath + std::string(suffix);
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      // A 64-bit linear congruential step; the high bits are used because the low bits of such a
      // step repeat with short periods.
      name += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    // O_EXCL never opens what exists, a link included; O_NOFOLLOW says so twice.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *temporary = name;
      return fd;
    }
    // Only a taken name leads to a retry, up to 100 times; any other error ends the attempt at
    // once.
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool ReplaceFileContents(const std::string& realPath, std::string_view bytes) {
  std::string temporary;
  const int fd = CreateFileBeside(realPath, ".writing", &temporary);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  // Flushing before the rename makes sure the data is on disk before the name points to it.
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return FinishReplace(temporary, realPath, ok);
}

bool ReplaceFileWithCopy(const std::string& sourcePath, const std::string& targetPath) {
  const int source = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  std::string temporary;
  const int fd = CreateFileBeside(targetPath, ".copying", &temporary);
  if (fd < 0) {
    ::close(source);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(size_t{1} << 16);
  for (;;) {
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    // EINTR is retried, an error marks the copy as failed, and 0 marks end of file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (!WriteAll(fd, buffer.data(), static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  ::close(source);
  ok = ::close(fd) == 0 && ok;
  return FinishReplace(temporary, targetPath, ok);
}

std::string WithCrLf(std::string_view text) {
  std::string bytes;
  // A capacity hint only: one CR per 16 bytes, plus 32.
  bytes.reserve(text.size() + text.size() / 16 + 32);
  for (char c : text) {
    // A CR goes before every LF, so "a\nb" becomes "a\r\nb".
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

bool WriteTextFile(std::string_view text, std::string_view path) {
  // On failure a message box shows the catalogue message formatted with the path as the caller
  // gave it.
  if (ReplaceFileContents(ResolvePathForWrite(path), WithCrLf(text))) return true;
  std::string message =
      FormatText(GetMessageText("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), {std::string(path)});
  PlatformMessageBox(message, GetMessageText("書き込みエラー"));
  return false;
}

int32_t MoveFolder(const char* source, const char* target) {
  if (!source || !target) return 0;
  std::string from = WithSlash(source);
  std::string to = WithSlash(target);
  if (from.size() > kMaxFolderPathBytes || to.size() > kMaxFolderPathBytes) return 0;
  // Comparing with ASCII folding refuses the same folder spelled in another case.
  if (FoldAsciiCase(from) == FoldAsciiCase(to)) return 0;
  std::optional<std::string> realSource = ResolveExistingPath(from);
  std::error_code error;
  if (!realSource || !fs::is_directory(*realSource, error)) return 0;
  // The target may not exist yet; existing leading folders are matched in any case.
  std::string realTarget = ResolvePathForWrite(to);
  // A target inside the source would move the folder into itself without end.
  fs::path sourceFull = fs::weakly_canonical(fs::absolute(*realSource, error), error);
  fs::path targetFull = fs::weakly_canonical(fs::absolute(realTarget, error), error);
  if (InsideOrSame(targetFull, sourceFull)) return 0;
  int32_t result = MoveContents(sourceFull, targetFull);
  // Every listing is dropped because many folders changed on both sides.
  InvalidateAllFolderListings();
  return result;
}
