// Listings inside an archive and the archive's wildcard match.
#include <ctime>

#include "data/archive/archive_reader.h"

namespace {

// 100-ns intervals since 1601-01-01 UTC -> local date and time.
FileDateTime LocalDateTimeOf(uint64_t fileTime) {
  constexpr uint64_t kTicksPerSecond = 10000000;
  constexpr int64_t kEpochDifference = 11644473600;  // seconds from 1601 to 1970
  int64_t seconds = static_cast<int64_t>(fileTime / kTicksPerSecond) - kEpochDifference;
  time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  if (!localtime_r(&t, &parts)) return {};
  return FileDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

constexpr size_t kFileInfoNameMax = 259;

// Fills `info` from the entry at `index` of the listing (entries, then ".",
// then ".." below the root); false when `index` is past the end. `upper`
// receives the name the pattern is compared with.
bool EntryAt(const ArchiveFindState& state, uint64_t index, std::string& upper, FileInfo* info) {
  const ArchiveReader& reader = *state.reader;
  ArchiveDirectoryEntry dir;
  if (!reader.DirectoryAt(state.directory, dir)) return false;
  uint64_t count = reader.EntryCountOf(dir);
  if (index < count) {
    ArchiveFileEntry entry;
    ArchiveNameView name;
    if (!reader.FileEntryAt(dir.firstEntryOffset + index * kArchiveFileEntrySize, entry) ||
        !reader.NameOf(entry, name)) {
      upper.clear();  // an unreadable record matches nothing
      return true;
    }
    upper.assign(name.upper);
    if (info) {
      info->name = ArchiveTextToWide(name.written, reader.codePage);
      if (info->name.size() > kFileInfoNameMax) info->name.resize(kFileInfoNameMax);
      info->isDirectory = entry.IsDirectory() ? 1 : 0;
      info->size = entry.IsDirectory() ? 0 : entry.size;
      info->creationTime = LocalDateTimeOf(entry.creationTime);
      info->lastWriteTime = LocalDateTimeOf(entry.lastWriteTime);
    }
    return true;
  }
  uint64_t extra = index - count;
  if (extra > 1 || (extra == 1 && state.directory == 0)) return false;
  upper = ArchiveAsciiText(extra == 0 ? "." : "..", reader.codePage);
  if (info) {
    *info = FileInfo{};
    info->name = extra == 0 ? u"." : u"..";
    info->isDirectory = 1;
  }
  return true;
}

}  // namespace

int32_t MatchWildcard(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return 0;  // the rest of the name
      // The shortest run: up to the first occurrence of the next pattern
      // character ("?" takes any character, so the run is empty).
      if (pattern[p] != '?') {
        while (n < name.size() && name[n] != pattern[p]) ++n;
        if (n == name.size()) return -1;
      }
      continue;
    }
    if (n >= name.size()) return -1;
    if (pattern[p] != '?' && pattern[p] != name[n]) return -1;
    ++n;
    ++p;
  }
  return n == name.size() ? 0 : -1;
}

ArchiveFindState* ArchiveReader::FindFirst(std::string_view innerPath, FileInfo* info) const {
  if (!IsOpen()) return nullptr;
  size_t cut = ArchiveFindLastSeparator(innerPath, codePage, true);
  std::string_view folder = cut == std::string_view::npos ? std::string_view() : innerPath.substr(0, cut);
  std::string_view patternText =
      cut == std::string_view::npos ? innerPath : innerPath.substr(cut + ArchiveCodeUnitSize(codePage));
  uint64_t directory = currentDirectory;
  // A leading separator alone ("\*") names the root.
  if (cut != std::string_view::npos && folder.empty()) directory = 0;
  if (!folder.empty() && Walk(directory, ArchiveUpperCase(folder, codePage), nullptr, nullptr) != 0) return nullptr;
  auto* state = new ArchiveFindState{this, ArchiveUpperCase(patternText, codePage), directory, 0};
  if (FindNext(state, info) != 0) {
    delete state;
    return nullptr;
  }
  return state;
}

int32_t ArchiveReader::FindNext(ArchiveFindState* state, FileInfo* info) {
  if (!state || !state->reader) return -1;
  std::string upper;
  while (EntryAt(*state, state->position, upper, nullptr)) {
    uint64_t index = state->position++;
    if (!upper.empty() && MatchWildcard(upper, state->pattern) == 0) {
      if (info) EntryAt(*state, index, upper, info);
      return 0;
    }
  }
  return -1;
}

void ArchiveFindClose(ArchiveFindState* state) { delete state; }
