/*
 * Prepares the game's files for start-up. It moves downloaded data into the data folder and probes
 * the data archive or the data folder's archives to choose the archive key and extension for the
 * data-file layer. It also registers private fonts from the game and data folders and pre-loads
 * archives within a memory budget. Folder lookups go through ResolveExistingPath and
 * ListFolderFiles, so names match regardless of letter case and come out sorted. A static list of
 * registered font paths is kept beside gPrivateFonts so UnregisterPrivateFonts removes exactly
 * what RegisterPrivateFonts added.
 */
#include "app/startup_files.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "app/program_globals.h"
#include "app/startup_text.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/archive/archive_key.h"
#include "data/archive/archive_probe.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/files/stream_functions.h"
#include "platform/platform.h"
#include "platform/system_memory.h"

namespace fs = std::filesystem;

namespace {

// The result ProbeDataFolderArchives gives when two archives of the data folder probe as different
// kinds; ProbeGameData turns it into the message naming both files.
constexpr int32_t kProbeMixedKinds = -100;
// An archive at or above this size is never pre-loaded, whatever the budget.
constexpr int64_t kPreloadMaxArchiveBytes = 134217728;    // 128 MiB
constexpr int64_t kPreloadMaxBudgetBytes = 3145728000LL;  // 3,000 MiB

// The Japanese format is looked up in the message catalogue as UTF-16, filled with args after
// converting back to UTF-8, and shown in a wide message box titled "Error!".
void ShowStartupError(std::string_view japaneseFormat, std::initializer_list<FormatArg> args) {
  const std::u16string& format = GetMessageTextWide(PlatformUtf8ToUtf16(japaneseFormat));
  const std::string text = FormatText(PlatformUtf16ToUtf8(format), args);
  PlatformMessageBoxWide(PlatformUtf8ToUtf16(text), u"Error!");
}

// The extension from the last dot, case-folded: "Font.TTF" gives ".ttf", "archive.old.varn" gives
// ".varn", and a name with no dot gives the empty text.
std::string FoldedExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : FoldAsciiCase(name.substr(dot));
}

// Overwrites the bytes of a text that held a key before it goes.
void Scrub(std::string& text) {
  // Seeded from the clock; every byte is overwritten before clear() so the buffer's old contents
  // are replaced, not just marked empty.
  std::minstd_rand random(static_cast<uint32_t>(PlatformGetTimeUs()));
  for (char& c : text) c = static_cast<char>(random());
  text.clear();
}

// The full paths the fonts of gPrivateFonts were registered under.
std::vector<std::string>& RegisteredFontPaths() {
  // AddFont pushes to this list and to gPrivateFonts together, so within this file their entries
  // match by index.
  static std::vector<std::string> paths;
  return paths;
}

void AddFont(const std::string& name, const std::string& path) {
  gPrivateFonts.push_back(name);
  RegisteredFontPaths().push_back(path);
  PlatformAddPrivateFont(path);
}

// The folder as it is spelled on disk (with "/"), or as given when missing.
std::string RealFolder(const std::string& folder) {
  const std::optional<std::string> real = ResolveExistingPath(folder);
  if (!real) return folder;
  // The trailing "/" lets callers append a file name directly: a resolved "game/Data" becomes
  // "game/Data/".
  return real->empty() || real->back() == '/' ? *real : *real + "/";
}

}  // namespace

std::vector<std::string> ListFolderFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  const std::optional<std::string> real = ResolveExistingPath(folder);
  if (!real) return names;
  const std::string wanted = FoldAsciiCase(extension);
  std::error_code error;
  // An error opening or stepping through the folder ends the listing with the names found so far;
  // an entry whose type can't be read is skipped.
  for (fs::directory_iterator it(fs::path(*real), error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (FoldedExtension(name) == wanted) names.push_back(name);
  }
  // Sorting makes the order independent of the file system's, which fixes the probe order and the
  // font registration order.
  std::sort(names.begin(), names.end());
  return names;
}

void ApplyDownloadedData() {
  const std::string staging = gDataFolder + "_NetDownloadData";
  const std::optional<std::string> real = ResolveExistingPath(staging);
  std::error_code error;
  if (!real || !fs::is_directory(fs::path(*real), error)) return;
  // A staging folder that is a link out of the game folder is not emptied.
  if (!LiesInsideGameFolder(*real)) return;
  // MoveFolder gets the target without its trailing "/": "game/Data/" becomes "game/Data".
  std::string target = gDataFolder;
  if (!target.empty() && target.back() == '/') target.pop_back();
  // The staging folder is removed only after a successful move. The listings are dropped either
  // way, because a partial move may already have changed the data folder.
  if (MoveFolder(real->c_str(), target.c_str())) fs::remove(fs::path(*real), error);
  InvalidateAllFolderListings();
}

DataFolderProbe ProbeDataFolderArchives(const std::string& extension) {
  DataFolderProbe probe;
  int32_t kind = 0;
  std::string kindName;
  int32_t last = 0;
  // Files are probed under the folder's real spelling, while messages show the data folder name
  // plus the file name.
  const std::string dataFolder = RealFolder(gDataFolder);
  for (const std::string& name : ListFolderFiles(gDataFolder, extension)) {
    const std::string shown = gDataFolderName + name;
    const int32_t result = ProbeArchiveFile(dataFolder + name);
    // Every file's result overwrites last, archive or not. It decides the result only when no
    // archive kind was found, so a folder with no matching files gives 0.
    last = result;
    if (result == kProbeNotArchive) continue;
    // An unknown kind or a too-old version stops the scan at once and names that file.
    if (result == kProbeOtherKind || result == kProbeOtherVersion) {
      probe.result = result;
      probe.firstName = shown;
      return probe;
    }
    // Archive kinds span kProbeKind0 to 1999. The first kind found is kept with its name, and a
    // later archive of another kind ends the scan as mixed, naming both files.
    if (result >= kProbeKind0 && result <= 1999) {
      if (kind != 0 && kind != result) {
        probe.result = kProbeMixedKinds;
        probe.firstName = kindName;
        probe.secondName = shown;
        return probe;
      }
      kind = result;
      kindName = shown;
    }
  }
  // A listing that ends in a file that is no archive still counts as the
  // kind of the archives before it.
  probe.result = kind != 0 ? kind : last;
  probe.firstName = kindName;
  return probe;
}

bool ProbeGameData() {
  // Read first because it receives gArchiveExtension, which the probed path below is built from.
  std::string keyFile = ReadKeyFileString(-1, &gArchiveExtension);
  // The data folder name loses its trailing "/" and gains the extension: with "Data/" and ".ext",
  // the probe looks at the game folder plus "Data.ext".
  const std::string probedPath = gGameFolder +
                                 gDataFolderName.substr(0, gDataFolderName.empty() ? 0 : gDataFolderName.size() - 1) +
                                 gArchiveExtension;
  int32_t result = ProbeArchiveFile(probedPath);
  std::string shownName = probedPath;
  // A missing archive is reported by the data folder it would stand for.
  if (result == kProbeMissing) {
    ShowStartupError("以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s",
                     {gGameFolder + gDataFolderName});
    return false;
  }
  if (result == kProbeOtherKind) {
    ShowStartupError("以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s", {probedPath});
    return false;
  }
  // There is no single archive but a data folder: the data folder's own key, when present,
  // replaces the one read above, and the folder's archives decide the kind.
  if (result == kProbeFolderInstead) {
    const std::string dataKey = ReadKeyFileString(0, &gArchiveExtension);
    if (!dataKey.empty()) keyFile = dataKey;
    const DataFolderProbe probe = ProbeDataFolderArchives(gArchiveExtension);
    if (probe.result == kProbeMixedKinds) {
      ShowStartupError(
          "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデータを読み込むこと"
          "はできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s",
          {probe.firstName, probe.secondName});
      return false;
    }
    if (probe.result == kProbeOtherKind) {
      ShowStartupError(
          "以下の暗号化データは、現在の Game.exe では\r\n動作させられない未知のバージョンのため読み込めません。\r\n起"
          "動を中断します。\r\n\r\n %s",
          {probe.firstName});
      return false;
    }
    if (probe.result == kProbeOtherVersion) {
      ShowStartupError(
          "以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起動を中断します。"
          "\r\n\r\n %s",
          {probe.firstName});
      return false;
    }
    // From here result holds the folder's common kind, or the last file's result when no kind was
    // found.
    result = probe.result;
    if (!probe.firstName.empty()) shownName = probe.firstName;
  }
  // kProbeOtherVersion can only come from the single archive here, since the folder branch already
  // returned on it.
  if (result == kProbeOtherVersion || result == kProbeNotArchive) {
    ShowStartupError(
        "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起動を中止しま"
        "す。\r\n\r\n %s",
        {shownName});
    return false;
  }

  std::string key;
  // kProbeKind0 takes the key store's text or the default string, kProbeKind300 and kProbeKind314
  // take fixed strings, and any other result takes the key store's text.
  if (result == kProbeKind0) {
    key = keyFile.empty() ? std::string(kArchiveDefaultKeyString) : keyFile;
  } else if (result == kProbeKind300) {
    key = kArchiveKeyKind300;
  } else if (result == kProbeKind314) {
    key = kArchiveKeyKind314;
  } else {
    key = keyFile;
  }
  // Both values are cut on a UTF-8 boundary before use; the extension also loses a leading dot, so
  // ".ext" is handed over as "ext".
  key = CutAtCharacterBoundary(key, kArchiveKeyStringMax);
  const std::string extension =
      gArchiveExtension.empty() || gArchiveExtension[0] != '.' ? gArchiveExtension : gArchiveExtension.substr(1);
  SetArchiveExtension(CutAtCharacterBoundary(extension, 63).c_str());
  SetArchiveKeyString(key.c_str());
  SetArchivePriority(0);
  // Both copies of the key are overwritten after SetArchiveKeyString has had them.
  Scrub(key);
  Scrub(keyFile);
  return true;
}

void RegisterPrivateFonts() {
  // Clearing first lets a second call start over instead of registering the fonts twice.
  gPrivateFonts.clear();
  RegisteredFontPaths().clear();
  static const char* const kFontExtensions[] = {".ttf", ".ttc", ".otf", ".fnt"};
  const std::string dataFolder = RealFolder(gDataFolder);
  for (const char* extension : kFontExtensions) {
    // Game-folder fonts are registered under their bare names and data-folder fonts under the data
    // folder name plus the file name. Both go extension by extension, with names sorted within
    // each extension.
    for (const std::string& name : ListFolderFiles(gGameFolder, extension)) {
      AddFont(name, gGameFolder + name);
    }
  }
  for (const char* extension : kFontExtensions) {
    for (const std::string& name : ListFolderFiles(gDataFolder, extension)) {
      AddFont(gDataFolderName + name, dataFolder + name);
    }
  }
}

int64_t PreloadBudget() {
  // Free memory plus the caches the system would give up: free memory alone
  // is near zero on a machine whose page cache has filled it.
  const int64_t available = std::max<int64_t>(PlatformAvailableMemoryBytes(), 0);
  // Dividing before multiplying keeps the result in range. For example, 5,000,000,000 bytes
  // available give 3,000,000,000, under the 3,145,728,000 cap. A negative report gives 0, and then
  // nothing is pre-loaded.
  return std::min<int64_t>(available / 10 * 6, kPreloadMaxBudgetBytes);
}

void PreloadArchives(int64_t budget) {
  gPreloadedArchives.clear();
  // The archive named like the data folder ("Data/" gives "Data.varn").
  std::string single = gDataFolderName;
  std::string replaced;
  for (char c : single) {
    if (c == '/') {
      replaced += ".varn";
    } else {
      replaced.push_back(c);
    }
  }
  const std::string singlePath = gGameFolder + replaced;
  std::error_code error;
  const std::optional<std::string> real = ResolveExistingPath(singlePath);
  // When that single archive exists it alone is considered: it is pre-loaded if it fits, and the
  // function returns either way without looking into the data folder.
  if (real && fs::is_regular_file(fs::path(*real), error)) {
    const int64_t size = DataFileSize(*real);
    if (size > 0 && size < kPreloadMaxArchiveBytes && size < budget && PreloadArchive(*real, 0) >= 0) {
      gPreloadedArchives.push_back(*real);
    }
    return;
  }
  const std::string dataFolder = RealFolder(gDataFolder);
  for (const std::string& name : ListFolderFiles(gDataFolder, ".varn")) {
    const std::string path = dataFolder + name;
    const int64_t size = DataFileSize(path);
    // Each archive that fits uses up budget, even if PreloadArchive then fails. A budget of 300
    // MiB takes two 100 MiB archives, then refuses a third because 100 MiB is not below the 100
    // MiB left.
    if (size <= 0 || size >= kPreloadMaxArchiveBytes || size >= budget) continue;
    budget -= size;
    if (PreloadArchive(path, 0) >= 0) gPreloadedArchives.push_back(path);
    // Pending platform messages are handled after each archive rather than once at the end.
    PlatformProcessMessages();
  }
}

void UnregisterPrivateFonts() {
  // Fonts are removed by their registered paths, then both lists are emptied so a later
  // RegisterPrivateFonts starts clean.
  for (const std::string& path : RegisteredFontPaths()) PlatformRemovePrivateFont(path);
  RegisteredFontPaths().clear();
  gPrivateFonts.clear();
}
