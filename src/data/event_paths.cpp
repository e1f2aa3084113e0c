#include "data/event_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "data/error_report.h"
#include "data/game_paths.h"
#include "catalogue/message_catalogue.h"
#include "data/path_resolver.h"

const char* const kEventPathRefusedMessage =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

namespace {

// The components of a path, "." and empty ones dropped; nullopt when the
// path is not a plain relative path below its folder.
std::optional<std::vector<std::string>> SafeComponents(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return std::nullopt;
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    char c = i < path.size() ? path[i] : '/';
    if (c == ':' || c == '\0') return std::nullopt;
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return parts;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

// The game folder with its trailing "/"; the process's folder (read, never
// changed) when none is set.
std::string BaseFolder() {
  std::string base = gGameFolder;
  if (base.empty()) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
    base = buffer;
  }
  if (base.back() != '/') base += '/';
  return base;
}

bool IsInside(const std::string& real, const std::string& root) {
  if (real == root) return true;
  if (root == "/") return true;
  return real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/';
}

// True when the part of `full` that exists on disk stays inside `root`
// after every link is followed. A link that leads nowhere is refused: a
// write through it would create its target wherever it points.
bool StaysInside(const std::string& base, const std::vector<std::string>& resolvedParts) {
  std::string root = RealPath(base);
  if (root.empty()) return false;
  std::string prefix = base;
  std::string deepest = base;
  for (const auto& part : resolvedParts) {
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

}  // namespace

std::optional<std::string> ResolveEventPath(std::string_view path, bool report) {
  auto refuse = [&]() -> std::optional<std::string> {
    if (report) ReportError(1, GetMessageText(kEventPathRefusedMessage), std::string(path), ErrorLocationText());
    return std::nullopt;
  };
  auto parts = SafeComponents(path);
  if (!parts) return refuse();
  std::string base = BaseFolder();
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
