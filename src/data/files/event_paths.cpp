#include "data/files/event_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"

const char* const kEventPathRefusedMessage =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

namespace {

// How a name may use "..": never (event commands' names), or as far up as
// the game folder itself (names taken below the data folder).
enum class Climb { Refused, ToGameFolder };

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The components of a relative path, "." and empty ones dropped and ".."
// kept where allowed; nullopt when the path is not a plain relative path
// that stays below its folder.
std::optional<std::vector<std::string>> SafeComponents(std::string_view path, Climb climb) {
  if (!path.empty() && IsSeparator(path[0])) return std::nullopt;
  std::vector<std::string> parts;
  std::string part;
  int depth = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    char c = i < path.size() ? path[i] : '/';
    if (c == ':' || c == '\0') return std::nullopt;
    if (!IsSeparator(c)) {
      part += c;
      continue;
    }
    if (part == "..") {
      if (climb == Climb::Refused || --depth < 0) return std::nullopt;
      parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      ++depth;
      parts.push_back(part);
    }
    part.clear();
  }
  return parts;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

bool IsInside(const std::string& real, const std::string& root) {
  if (real == root) return true;
  if (root == "/") return true;
  return real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/';
}

// True when the part of base + parts that exists on disk stays inside the
// base after every link is followed. A link that leads nowhere is refused:
// a write through it would create its target wherever it points.
bool StaysInside(const std::string& base, const std::vector<std::string>& parts) {
  std::string root = RealPath(base);
  if (root.empty()) return false;
  std::string prefix = base;
  std::string deepest = base;
  for (const auto& part : parts) {
    prefix += part;
    struct stat st {};
    if (::lstat(prefix.c_str(), &st) != 0) break;
    deepest = prefix;
    prefix += '/';
  }
  std::string real = RealPath(deepest);
  return !real.empty() && IsInside(real, root);
}

std::vector<std::string> SplitResolved(const std::string& resolved, size_t baseLength) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = baseLength; i <= resolved.size(); ++i) {
    if (i == resolved.size() || resolved[i] == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += resolved[i];
    }
  }
  return parts;
}

std::optional<std::string> Resolve(std::string_view path, Climb climb, bool report, std::string_view shown) {
  auto refuse = [&]() -> std::optional<std::string> {
    if (report) ReportError(1, GetMessageText(kEventPathRefusedMessage), std::string(shown), ErrorLocationText());
    return std::nullopt;
  };
  auto parts = SafeComponents(path, climb);
  if (!parts) return refuse();
  std::string base = GamePathBase();
  if (base.empty()) return refuse();
  if (parts->empty()) return base;
  std::string relative;
  for (const auto& part : *parts) {
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  std::string resolved = ResolvePathForWrite(relative, base);
  // The resolver keeps the base as given, so the result starts with it.
  if (resolved.compare(0, base.size(), base) != 0) return refuse();
  if (!StaysInside(base, SplitResolved(resolved, base.size()))) return refuse();
  return resolved;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The components of a full path with "." and ".." applied as written.
std::vector<std::string> Normalised(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) {
      part += path[i];
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  return parts;
}

// True when `path` (full, or relative to the base) names the base or a place
// below it once "." and ".." are applied, letters compared in any case.
bool LexicallyInside(std::string_view path, const std::string& base) {
  const std::string full = !path.empty() && IsSeparator(path[0]) ? std::string(path) : base + std::string(path);
  const std::vector<std::string> root = Normalised(base);
  const std::vector<std::string> target = Normalised(full);
  if (target.size() < root.size()) return false;
  for (size_t i = 0; i < root.size(); ++i) {
    if (root[i].size() != target[i].size()) return false;
    for (size_t k = 0; k < root[i].size(); ++k)
      if (Fold(root[i][k]) != Fold(target[i][k])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ResolveEventPath(std::string_view path, bool report) {
  return Resolve(path, Climb::Refused, report, path);
}

std::optional<std::string> ResolveDataFilePath(std::string_view name, bool report) {
  // The data folder as a place below the game folder.
  const std::string base = GamePathBase();
  std::string data = gDataFolder;
  if (!data.empty() && data[0] == '/') {
    if (data.compare(0, base.size(), base) != 0) {
      if (report) ReportError(1, GetMessageText(kEventPathRefusedMessage), std::string(name), ErrorLocationText());
      return std::nullopt;
    }
    data.erase(0, base.size());
  }
  return Resolve(data + std::string(name), Climb::ToGameFolder, report, name);
}

std::string GamePathBase() {
  std::string base = gGameFolder;
  if (base.empty()) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
    base = buffer;
  }
  if (base.back() != '/') base += '/';
  return base;
}

bool LiesInsideGameFolder(std::string_view hostPath) {
  const std::string base = GamePathBase();
  if (base.empty() || !LexicallyInside(hostPath, base)) return false;
  std::string path =
      !hostPath.empty() && IsSeparator(hostPath[0]) ? std::string(hostPath) : base + std::string(hostPath);
  // The deepest part that exists; a missing tail cannot lead anywhere yet.
  std::string real = RealPath(path);
  while (real.empty()) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos || cut == 0) return false;
    path.resize(cut);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    real = RealPath(path);
    if (real.empty()) return false;  // a link that leads nowhere
  }
  const std::string root = RealPath(base);
  return !root.empty() && IsInside(real, root);
}
