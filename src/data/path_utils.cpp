/*
 * Provides path helpers on the POSIX file system that keep the resolver's cached folder listings
 * in step with every change they make. Folder creation, file replacement and folder moves first
 * map each path onto the real letter case through the resolver, then change the disk, then
 * invalidate the affected listings. File writes go through a temporary file and a rename, and text
 * is written with CR LF line ends.
 */
#include "data/path_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/path_resolver.h"
#include "data/text_utils.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFolderPathBytes = 259;

// Trailing slashes are trimmed first. For example, "a/b/" gives "a", "a" gives "." and "/a" gives
// "/".
std::string ParentOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t cut = trimmed.find_last_of('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return trimmed.substr(0, cut);
}

// For example, "a\\b" becomes "a/b/", and "" becomes "/".
std::string WithSlash(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

// Compares component by component with ASCII case folded, so "/x/Y/z" counts as inside "/x/y".
bool InsideOrSame(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || FoldAsciiCase(i->string()) != FoldAsciiCase(o->string())) return false;
  }
  return true;
}

// Copies each file and then deletes it, recursing into subfolders. Entries are sorted so the order
// is fixed. Names starting with "." are skipped and left behind. The first failure returns 0, and
// whatever was already moved stays moved. The top folder itself is not removed.
int32_t MoveContents(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::create_directory(target, error);
  if (!fs::is_directory(target, error)) return 0;
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(source, error);
  if (error) return 0;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return 0;
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (entry.is_directory(error)) {
      if (MoveContents(entry.path(), target / name) == 0) return 0;
      fs::remove(entry.path(), error);
    } else {
      fs::copy_file(entry.path(), target / name, fs::copy_options::overwrite_existing, error);
      if (error) return 0;
      fs::remove(entry.path(), error);
    }
  }
  return 1;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path, int32_t strict) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
  if (path == "..") return false;
  // Any ".." after the first character refuses the path; "a/../b", for example, fails here.
  if (path.size() > 1 && path.find("..", 1) != std::string_view::npos) return false;
  for (std::string_view refused : {":", "%", "./", ".\\"}) {
    if (path.find(refused) != std::string_view::npos) return false;
  }
  if (strict > 0 && (path.find("../") != std::string_view::npos || path.find("..\\") != std::string_view::npos))
    return false;
  return true;
}

std::string CreateDirectoryPath(std::string_view path, std::string_view base) {
  // ".." is stripped and backslashes become slashes. For example, "save\\slot1\\a.dat" under
  // "data/" creates data/save/ and data/save/slot1/ and returns "a.dat".
  std::string relative = ReplaceAll(ReplaceAll(path, "\\", "/"), "..", "");
  std::string folder = ReplaceAll(base, "//", "/");
  if (relative.size() > 1) {
    size_t start = 0;
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
      folder += relative.substr(start, slash - start);
      folder += "/";
      start = slash + 1;
      // An existing folder in another letter case is used as it stands.
      std::string real = ResolvePathForWrite(folder);
      // mkdir on an existing folder fails and is ignored; only a new folder changes its parent's
      // listing.
      if (::mkdir(real.c_str(), 0755) == 0) InvalidateFolderListing(ParentOf(real));
      // Later components build on the resolved path, so they land inside the folder that really
      // exists.
      folder = WithSlash(real);
    }
  }
  size_t last = relative.find_last_of('/');
  return last == std::string::npos ? relative : relative.substr(last + 1);
}

bool IsMovieFileName(std::string_view name) {
  // The extension must be exactly three characters after a dot. "Intro.MP4" passes, and "a.mpeg"
  // does not.
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  std::string extension = FoldAsciiCase(name.substr(name.size() - 3));
  return extension == "avi" || extension == "mp4" || extension == "mpg" || extension == "ogv";
}

std::u16string GetProgramFolderW() { return PlatformUtf8ToUtf16(GetProgramFolder()); }

std::string GetProgramFolder() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  // /proc/self/exe is a Linux link to the running executable. When it cannot be read, the working
  // folder stands in.
  if (error) return "./";
  return WithSlash(program.parent_path().string());
}

bool ReplaceFileContents(const std::string& realPath, std::string_view bytes) {
  // The process ID keeps two programs writing the same file from sharing a temporary name.
  const std::string temporary = realPath + ".writing" + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  std::error_code error;
  // rename replaces the target in one step, so the file never holds half-written content.
  if (ok) fs::rename(temporary, realPath, error);
  if (!ok || error) {
    fs::remove(temporary, error);
    ok = false;
  }
  // The listing is invalidated on failure too, since a temporary file may have existed for a time.
  InvalidateFolderListing(ParentOf(realPath));
  return ok;
}

std::string WithCrLf(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16 + 32);
  for (char c : text) {
    // Each '\n' gains a '\r' before it. For example, "a\nb" becomes "a\r\nb".
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

bool WriteTextFile(std::string_view text, std::string_view path) {
  if (ReplaceFileContents(ResolvePathForWrite(path), WithCrLf(text))) return true;
  std::string message = FormatText(
      GetMessageText("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), {std::string(path)});
  PlatformMessageBox(message, GetMessageText("書き込みエラー"));
  return false;
}

int32_t MoveFolder(const char* source, const char* target) {
  if (!source || !target) return 0;
  std::string from = WithSlash(source);
  std::string to = WithSlash(target);
  if (from.size() > kMaxFolderPathBytes || to.size() > kMaxFolderPathBytes) return 0;
  // Folders differing only in letter case count as the same, so the move is refused.
  if (FoldAsciiCase(from) == FoldAsciiCase(to)) return 0;
  std::optional<std::string> realSource = ResolveExistingPath(from);
  std::error_code error;
  if (!realSource || !fs::is_directory(*realSource, error)) return 0;
  std::string realTarget = ResolvePathForWrite(to);
  // A target inside the source would move the folder into itself without end.
  fs::path sourceFull = fs::weakly_canonical(fs::absolute(*realSource, error), error);
  fs::path targetFull = fs::weakly_canonical(fs::absolute(realTarget, error), error);
  if (InsideOrSame(targetFull, sourceFull)) return 0;
  int32_t result = MoveContents(sourceFull, targetFull);
  // Every listing is dropped, because a move that stopped partway may have changed folders on both
  // sides.
  InvalidateAllFolderListings();
  return result;
}
