/*
 * Resolves paths one component at a time against the real folders, matching each name in any ASCII
 * letter case. ResolveExistingPath first tries the path as written with a single stat and walks it
 * only when that fails. During the walk FindInFolder reads each folder's listing once and caches
 * it under a mutex, keyed by the folder string and checked against the folder's modification time.
 * ResolvePathForWrite walks as far as names exist and appends the rest as written. Code that
 * creates entries calls InvalidateFolderListing so that later lookups see them.
 */
#include "data/files/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct FolderListing {
  // The folder's modification time when it was read: a folder changed by
  // someone who did not invalidate it is read again.
  int64_t modifiedNs = 0;
  // (folded name, real name), sorted by folded name, then by real name.
  std::vector<std::pair<std::string, std::string>> entries;
};

// Guards gListings only; FindInFolder holds it while a folder is read, so listing reads from
// several threads happen one at a time.
std::mutex gListingMutex;
std::unordered_map<std::string, FolderListing> gListings;

// Bounds the cache: a game that walks through very many folders starts over.
constexpr size_t kMaxCachedFolders = 4096;

bool StatPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

int64_t ModifiedNs(const struct stat& st) {
  // A nanosecond stamp, so two changes within the same second still differ: 1 s and 500 ns gives
  // 1000000500.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// "" stands for the process's current folder; "." gives stat and opendir a name for it, and both
// spellings share one cache entry.
std::string ListingKey(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

bool ReadListing(const std::string& folder, FolderListing& listing) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  listing.entries.clear();
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.emplace_back(FoldAsciiCase(name), std::move(name));
  }
  ::closedir(dir);
  // Sorts the pairs by folded name, then by real name, which the lower_bound in FindInFolder
  // relies on; "Save" and "save" both fold to "save", and "Save" sorts first because upper-case
  // bytes are lower.
  std::sort(listing.entries.begin(), listing.entries.end());
  return true;
}

// The real name of `component` inside `folder` ("" = the process's current
// folder), or "" when no entry equals it in any letter case.
std::string FindInFolder(const std::string& folder, const std::string& component) {
  std::string key = ListingKey(folder);
  struct stat st {};
  // The stat happens outside the lock; a missing path or a non-folder gives "" without touching
  // the cache.
  if (!StatPath(key, st) || !S_ISDIR(st.st_mode)) return {};
  std::lock_guard<std::mutex> lock(gListingMutex);
  auto it = gListings.find(key);
  if (it == gListings.end() || it->second.modifiedNs != ModifiedNs(st)) {
    // Emptying the whole cache bounds its size; each folder is read again on its next lookup.
    if (gListings.size() >= kMaxCachedFolders) gListings.clear();
    FolderListing listing;
    if (!ReadListing(key, listing)) return {};
    listing.modifiedNs = ModifiedNs(st);
    it = gListings.insert_or_assign(key, std::move(listing)).first;
  }
  const auto& entries = it->second.entries;
  std::string folded = FoldAsciiCase(component);
  // The pair with an empty real name sorts before every entry with the same folded key, so this
  // lands on the first of them.
  auto lower = std::lower_bound(entries.begin(), entries.end(), std::make_pair(folded, std::string()));
  std::string first;
  // An exact-case entry wins; otherwise the first in sorted order is kept. For example, "SAVE"
  // against entries "Save" and "save" gives "Save".
  for (auto e = lower; e != entries.end() && e->first == folded; ++e) {
    if (e->second == component) return e->second;
    if (first.empty()) first = e->second;
  }
  return first;
}

std::string Join(const std::string& folder, const std::string& component) {
  // An empty folder means the current folder, so the component stands alone; the check on the
  // trailing "/" keeps the root from giving "//x".
  if (folder.empty()) return component;
  if (folder.back() == '/') return folder + component;
  return folder + "/" + component;
}

// Empty components are dropped, so "a//b\\" gives {"a", "b"}.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

std::string StartFolder(std::string_view path, std::string_view base) {
  // A rooted path starts at "/" and ignores base. Trailing slashes are trimmed from base, but a
  // lone "/" is kept.
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return "/";
  std::string folder(base);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Walks the components; stops at the first that exists in no case and
// returns its index (parts.size() when all were found).
size_t Walk(const std::vector<std::string>& parts, std::string& folder) {
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // "." and ".." are not looked up; they are joined as written and the system resolves them when
    // the joined folder is next used.
    if (part == "." || part == "..") {
      folder = Join(folder, part);
      continue;
    }
    std::string real = FindInFolder(folder, part);
    if (real.empty()) return i;
    folder = Join(folder, real);
  }
  return parts.size();
}

}  // namespace

std::string FoldAsciiCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> ResolveExistingPath(std::string_view path, std::string_view base) {
  std::string start = StartFolder(path, base);
  std::vector<std::string> parts = SplitComponents(path);
  // The path as written, when it exists so, needs no listing.
  std::string direct = start;
  // Fast path: when the path exists as spelled, no listing is read.
  for (const auto& part : parts) direct = Join(direct, part);
  // Only empty when both start and parts are empty, meaning the current folder.
  if (direct.empty()) direct = ".";
  struct stat st {};
  if (StatPath(direct, st)) return direct;
  std::string folder = start;
  if (Walk(parts, folder) != parts.size()) return std::nullopt;
  // The walk checked each name inside its folder; this stat confirms that the joined path, with
  // any "." or ".." parts, really exists.
  if (!StatPath(folder.empty() ? std::string(".") : folder, st)) return std::nullopt;
  return folder;
}

std::string ResolvePathForWrite(std::string_view path, std::string_view base) {
  std::string folder = StartFolder(path, base);
  std::vector<std::string> parts = SplitComponents(path);
  size_t found = Walk(parts, folder);
  // The parts after the first missing one are kept as written: "SAVE\\new\\x.sav" with an existing
  // "Save" becomes "Save/new/x.sav".
  for (size_t i = found; i < parts.size(); ++i) folder = Join(folder, parts[i]);
  return folder;
}

void InvalidateFolderListing(std::string_view folder) {
  // Cache keys are the folder strings a walk built, so the spelling given and the resolved real
  // path are both erased.
  std::string key = StartFolder(folder, {});
  for (const auto& part : SplitComponents(folder)) key = Join(key, part);
  std::optional<std::string> real = ResolveExistingPath(folder);
  std::lock_guard<std::mutex> lock(gListingMutex);
  gListings.erase(ListingKey(key));
  if (real) gListings.erase(ListingKey(*real));
}

void InvalidateAllFolderListings() {
  std::lock_guard<std::mutex> lock(gListingMutex);
  gListings.clear();
}
