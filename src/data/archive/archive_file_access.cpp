// The archive layer's directory: mapping paths onto archives, the table of
// open archives, pre-loading and the settings.
#include "data/archive/archive_file_access.h"

#include <cstring>
#include <mutex>

#include "data/archive/archive_directory.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperAscii(c);
  return out;
}

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// The longest full path the mapping takes (UTF-16 units).
constexpr size_t kMaxMappedPath = 1535;

ArchiveDirectory& Storage() {
  static ArchiveDirectory* directory = new ArchiveDirectory;  // lives to the end of the process
  return *directory;
}

std::u16string FullPathOf(std::string_view pathUtf8) { return ConvertFullPath(PlatformUtf8ToUtf16(pathUtf8)); }

// The game folder as the mapping compares paths with it: made full and
// upper-cased, without a trailing separator (the root stays "/"); empty when
// there is none. Worked out again only when the game folder changes.
const std::u16string& GameFolderUpper(ArchiveDirectory& d) {
  if (gGameFolder.empty() || gGameFolder != d.gameFolderText) {
    d.gameFolderText = gGameFolder;
    const std::string base = GamePathBase();
    d.gameFolderUpper = base.empty() ? std::u16string() : UpperAscii(ConvertFullPath(PlatformUtf8ToUtf16(base)));
  }
  return d.gameFolderUpper;
}

// Where the folders below the game folder begin in an upper-cased full path:
// just after the game folder's separator; npos when the path does not lie
// below the game folder.
size_t BelowGameFolder(std::u16string_view upper, std::u16string_view gameFolder) {
  const size_t n = gameFolder.size();
  if (n == 0 || upper.size() <= n || upper.compare(0, n, gameFolder) != 0) return std::u16string_view::npos;
  if (IsSeparator(gameFolder.back())) return n;  // the root
  return IsSeparator(upper[n]) ? n + 1 : std::u16string_view::npos;
}

int32_t FindOpenArchive(ArchiveDirectory& d, std::u16string_view path) {
  for (int32_t i = 0; i < kArchiveTableSize; ++i)
    if (d.archives[i] && EqualIgnoringAsciiCase(d.archives[i]->path, path)) return i;
  return -1;
}

}  // namespace

ArchiveDirectory& TheArchiveDirectory() {
  static std::once_flag once;
  ArchiveDirectory& d = Storage();
  std::call_once(once, [&d]() {
    PlatformInitLock(&d.lock);
    ArchiveLock lock(d);
    CloseIdleArchives(false);
  });
  return d;
}

void DropArchive(int32_t index) {
  ArchiveDirectory& d = Storage();
  if (index < 0 || index >= kArchiveTableSize || !d.archives[index]) return;
  if (d.archives[index]->referenceCount > 0) --d.archives[index]->referenceCount;
}

int32_t AcquireArchive(std::u16string_view path, int32_t hint, int32_t inMemory, int32_t async) {
  ArchiveDirectory& d = Storage();
  if (hint >= 0 && hint < kArchiveTableSize && d.archives[hint] && d.archives[hint]->path == path) {
    ++d.archives[hint]->referenceCount;
    return hint;
  }
  // The table fills from its top, and no two open archives have the same
  // path: scanning down, the scan ends once every open archive has been
  // compared and the highest free slot is known (every file open probes
  // each folder of its path, mostly with no archive open at all).
  int32_t lastEmpty = -1;
  int32_t compared = 0;
  for (int32_t i = kArchiveTableSize - 1; i >= 0 && (compared < d.archiveCount || lastEmpty < 0); --i) {
    if (!d.archives[i]) {
      if (lastEmpty < 0) lastEmpty = i;
    } else {
      ++compared;
      if (EqualIgnoringAsciiCase(d.archives[i]->path, path)) {
        ++d.archives[i]->referenceCount;
        return i;
      }
    }
  }
  if (d.archiveCount >= kArchiveTableSize) {
    CloseIdleArchives(false);
    if (d.archiveCount >= kArchiveTableSize) return -1;
    lastEmpty = -1;
  }
  auto entry = std::make_unique<ArchiveTableEntry>();
  const std::string* key = d.keyStringSet ? &d.keyString : nullptr;
  int32_t opened = inMemory == 1 ? entry->reader.OpenFileToMemory(path, key, async) : entry->reader.OpenFile(path, key);
  if (opened != 0) return -1;
  int32_t slot = lastEmpty;
  if (slot < 0)
    for (int32_t i = 0; i < kArchiveTableSize && slot < 0; ++i)
      if (!d.archives[i]) slot = i;
  if (slot < 0) return -1;
  entry->referenceCount = 1;
  entry->path.assign(path);
  d.archives[slot] = std::move(entry);
  ++d.archiveCount;
  return slot;
}

void CloseIdleArchives(bool all) {
  ArchiveDirectory& d = Storage();
  for (auto& entry : d.archives) {
    if (entry && (all || entry->referenceCount <= 0)) {
      entry->reader.Close();
      entry.reset();
      --d.archiveCount;
    }
  }
}

int32_t MapArchivePath(std::u16string_view path, int32_t& archiveIndex, std::string& innerPath) {
  ArchiveDirectory& d = Storage();
  std::u16string full = ConvertFullPath(path);
  if (full.empty() || full.size() > kMaxMappedPath) return -1;
  std::u16string upper = UpperAscii(full);
  // Only the game folder's own folders have archives: nothing beside it or
  // above it is looked for. Archives hold no links, so a path only has to
  // lie below the game folder as written, "." and ".." applied.
  const size_t below = BelowGameFolder(upper, GameFolderUpper(d));
  if (below == std::u16string::npos) return -1;

  int32_t index = -1;
  size_t prefixLength = 0;
  const size_t remembered = d.lastPrefixUpper.size();
  if (remembered > below && upper.size() > remembered && IsSeparator(upper[remembered]) &&
      upper.compare(0, remembered, d.lastPrefixUpper) == 0) {
    index = AcquireArchive(d.lastArchivePath, d.lastIndex, 0, 0);
    if (index < 0) return -1;
    prefixLength = remembered;
  } else {
    // Try each folder below the game folder from the shallowest: prefix +
    // "." + extension. The file name itself is never tried.
    const std::u16string extension = d.extension.empty() ? std::u16string(u"DXA") : d.extension;
    size_t start = below;
    while (true) {
      size_t end = start;
      while (end < full.size() && !IsSeparator(full[end])) ++end;
      if (end >= full.size() || end == start) return -1;
      std::u16string candidate = full.substr(0, end) + u"." + extension;
      index = AcquireArchive(candidate, -1, 0, 0);
      if (index >= 0) {
        d.lastArchivePath = candidate;
        d.lastPrefixUpper = upper.substr(0, end);
        d.lastIndex = index;
        prefixLength = end;
        break;
      }
      start = end + 1;
    }
  }
  archiveIndex = index;
  innerPath =
      WideToArchiveText(std::u16string_view(upper).substr(prefixLength + 1), d.archives[index]->reader.codePage);
  return 0;
}

int32_t PreloadArchive(std::string_view pathUtf8, int32_t async) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  return AcquireArchive(FullPathOf(pathUtf8), -1, 1, async) < 0 ? -1 : 0;
}

int32_t ReleaseArchive(std::string_view pathUtf8) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  int32_t index = FindOpenArchive(d, FullPathOf(pathUtf8));
  if (index < 0) return 0;
  DropArchive(index);
  CloseIdleArchives(false);
  return 0;
}

int32_t SetArchiveExtension(const char* extension) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  std::u16string text = extension ? PlatformUtf8ToUtf16(extension) : std::u16string();
  d.extension = (text.size() >= 1 && text.size() <= 63) ? text : std::u16string();
  return 0;
}

int32_t SetArchiveKeyString(const char* key) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  if (!key) {
    d.keyStringSet = false;
    d.keyString.clear();
    return 0;
  }
  d.keyStringSet = true;
  d.keyString.assign(key, strnlen(key, kArchiveKeyStringMax));
  return 0;
}

int32_t SetArchivePriority(int32_t priority) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  d.priority = priority;
  return 0;
}

int32_t SetUseArchive(int32_t flag) {
  ArchiveDirectory& d = TheArchiveDirectory();
  // The table begins with the plain set before start-up installs ours, so a
  // table holding either default set counts as holding the default; a table
  // that was replaced by other means is left alone.
  bool holdsDefault = SameStreamFunctions(gStreamFunctions, ArchiveStreamFunctions()) ||
                      SameStreamFunctions(gStreamFunctions, PlainStreamFunctions());
  d.archivesOff = flag == 0;
  if (holdsDefault) InstallStreamFunctions(d.archivesOff ? PlainStreamFunctions() : ArchiveStreamFunctions());
  return 0;
}

void ArchiveLayerEnd() {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  for (auto& slot : d.files) {
    if (!slot) continue;
    if (slot->inArchive)
      slot->stream.Close();
    else if (slot->plainStream)
      PlainStreamFunctions().Close(slot->plainStream);
    slot.reset();
  }
  d.fileCount = 0;
  CloseIdleArchives(true);
}

void ResetArchiveLayer() {
  ArchiveLayerEnd();
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  d.extension.clear();
  d.priority = 0;
  d.keyStringSet = false;
  d.keyString.clear();
  d.lastArchivePath.clear();
  d.lastPrefixUpper.clear();
  d.lastIndex = -1;
  d.archivesOff = false;
}

int32_t ArchiveOpenCount() {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  return d.archiveCount;
}

int32_t ArchiveReferenceCount(std::u16string_view path) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  int32_t index = FindOpenArchive(d, ConvertFullPath(path));
  return index < 0 ? -1 : d.archives[index]->referenceCount;
}

bool ArchiveIsInMemory(std::u16string_view path) {
  ArchiveDirectory& d = TheArchiveDirectory();
  ArchiveLock lock(d);
  int32_t index = FindOpenArchive(d, ConvertFullPath(path));
  return index >= 0 && d.archives[index]->reader.inMemory;
}
