/*
 * Loads image files from the data folder into a cache keyed by file name, where each entry holds
 * the whole image handle followed by one derived handle per grid cell, row by row. LoadGraphic
 * resolves the name, reads the file through ReadOpenFile and decodes it. It then appends to the
 * index, the two grid lists and the handle list together, so an entry number addresses the same
 * slot in all three vectors. ReLoadGraphic walks the index again to renew pixels or rebuild
 * handles from the stored grid, and ReleaseGraphicCache empties all four. LoadDividedGraphic uses
 * the same reading and cutting steps without touching the cache.
 */
#include "presentation/graphic_cache.h"

#include <algorithm>
#include <cctype>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "catalogue/player_text.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/stream_functions.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"

// The entry number a name maps to is its position in gGraphicHandles, gGraphicDivX and
// gGraphicDivY, which only grow together.
std::map<std::string, int32_t> gGraphicIndex;
std::vector<OwnedHandleList> gGraphicHandles;
std::vector<int32_t> gGraphicDivX;
std::vector<int32_t> gGraphicDivY;

namespace {

// Reads the whole file of an open data-file handle and closes it. A size the
// layer cannot give or a short read is a failure.
bool ReadOpenFile(const std::string& path, int32_t handle, std::vector<uint8_t>& bytes) {
  const int64_t size = DataFileSize(path);
  // A negative size (the layer's failure) or one above 2^31 bytes is refused before any buffer is
  // made.
  bool ok = size >= 0 && size <= (int64_t{1} << 31);
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    int64_t done = 0;
    while (done < size) {
      const int64_t got = DataFileRead(bytes.data() + done, size - done, handle);
      // A read giving 0 or less ends the loop early; the check below then fails because done falls
      // short of size.
      if (got <= 0) break;
      done += got;
    }
    ok = done == size;
  }
  // The handle is closed on every path, success or not, so callers never close it themselves.
  PlatformCloseHandle(handle);
  if (!ok) bytes.clear();
  return ok;
}

int32_t ImageFromBytes(const std::vector<uint8_t>& bytes) {
  // An empty buffer (a failed read or a zero-byte file) gives -1 without asking the platform, the
  // value callers treat as a refused image.
  if (bytes.empty()) return -1;
  return PlatformCreateImageFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), nullptr, 0, 1, 0);
}

bool IsMovieName(const std::string& name) {
  // Only the last four characters are compared, upper-cased, so "clip.Mp4" counts; names shorter
  // than four characters never do.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".MP4" || tail == ".OGV" || tail == ".MPG" || tail == ".AVI";
}

// Appends one derived image per cell, row by row (a count below 1 makes none).
void AppendCells(std::vector<int32_t>& entry, int32_t whole, int32_t divX, int32_t divY) {
  if (divX < 1 || divY < 1) return;
  int32_t w = 0, h = 0;
  PlatformGetImageSize(whole, &w, &h);
  // Integer division drops any remainder: a 100 x 50 image cut 3 x 2 gives 33 x 25 cells, and the
  // rightmost pixel column lies in no cell.
  const int32_t cw = w / divX, ch = h / divY;
  entry.reserve(entry.size() + static_cast<size_t>(divX) * static_cast<size_t>(divY));
  for (int32_t r = 0; r < divY; ++r)
    for (int32_t c = 0; c < divX; ++c) entry.push_back(PlatformDeriveImage(c * cw, r * ch, cw, ch, whole));
}

void ReportMissing(const std::string& name) {
  ReportError(1, GetMessageText("■LoadGraphic error:以下のファイルが見つかりません"),
              FormatText(GetMessageText("■エラー:「%s」が見つかりません\n"), {name}),
              GetMessageText("ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
}

void ReportRefused(const std::string& name) {
  if (IsMovieName(name)) {
    ReportError(1, GetMessageText("■LoadGraphic error:動画ファイルは読み込めません"), name, "");
  } else {
    // The second line is the player's own: the catalogue's advises running
    // the game as a Windows administrator.
    ReportError(
        1, GetMessageText("【アクセスエラー】ファイルにアクセスできませんでした。 "),
        PlayerText("ファイルの読み取り権限（ls -l で見られます）と、画像ファイルが壊れていないかを確かめてください。",
                   "Check that the player may read the file (its permissions, as ls -l shows them) and that "
                   "it is a whole image file."),
        name);
  }
}

}  // namespace

uint8_t LoadGraphic(int32_t a, int32_t b, uint8_t cellSizeGiven, const std::string& name) {
  // A cached name returns 1 at once, even when a, b or cellSizeGiven differ; the grid of the first
  // load stays.
  if (gGraphicIndex.count(name) != 0) return 1;
  if (name.empty()) return 0;
  const std::optional<std::string> allowed = ResolveDataFilePath(name);
  // A name the resolver refuses returns 0 without a report.
  if (!allowed) return 0;
  const std::string& path = *allowed;
  const int32_t handle = DataFileOpen(path, 0);
  // DataFileOpen signals failure with 0, while image handles use -1.
  if (handle == 0) {
    ReportMissing(name);
    return 0;
  }
  std::vector<uint8_t> bytes;
  const int32_t whole = ReadOpenFile(path, handle, bytes) ? ImageFromBytes(bytes) : -1;
  // The file bytes are released before the cells are cut, since the decoded image no longer needs
  // them.
  bytes.clear();
  bytes.shrink_to_fit();
  if (whole == -1) {
    ReportRefused(name);
    return 0;
  }
  int32_t divX = a, divY = b;
  // With cell size given, a 256 x 128 image with a = 32 and b = 64 gives divX = 8 columns and divY
  // = 2 rows.
  if (cellSizeGiven == 1) {
    int32_t w = 0, h = 0;
    PlatformGetImageSize(whole, &w, &h);
    // A cell size of 0 would divide by zero: it counts as 1 pixel.
    divX = w / std::max(a, 1);
    divY = h / std::max(b, 1);
  }
  // The new entry's number is the handle list's size before the emplace_back below, so it matches
  // the slots pushed onto the grid lists and handles.
  gGraphicIndex.emplace(name, static_cast<int32_t>(gGraphicHandles.size()));
  gGraphicDivX.push_back(divX);
  gGraphicDivY.push_back(divY);
  std::vector<int32_t> entry{whole};
  AppendCells(entry, whole, divX, divY);
  gGraphicHandles.emplace_back(std::move(entry));
  return 1;
}

uint8_t ReLoadGraphic(int32_t mode) {
  // The map iterates in byte order of names, so reloads run in name order, not load order.
  for (const auto& [name, index] : gGraphicIndex) {
    if (name.empty()) continue;
    const std::string path = gDataFolder + name;
    const int32_t handle = DataFileOpen(path, 0);
    if (handle == 0) {
      ReportError(1, FormatText(GetMessageText("■ReLoadGraphic error:ファイル %s が見つかりません\n%s"), {path, name}),
                  GetMessageText("ファイル読み込みエラー"), "");
      // Stops at the first missing file, leaving later entries untouched and earlier ones already
      // reloaded.
      return 0;
    }
    OwnedHandleList& entry = gGraphicHandles[static_cast<size_t>(index)];
    // Mode 1 deletes the old handles before the file is read, since the cache owns them.
    if (mode == 1) entry.clear();
    std::vector<uint8_t> bytes;
    const bool read = ReadOpenFile(path, handle, bytes);
    if (mode == 0) {
      // Mode 0 renews only the whole image entry[0]; the derived cell handles are not touched
      // here.
      if (read && !entry.empty())
        PlatformReloadImageFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), entry[0], nullptr, 0, 1, 0);
    } else if (mode == 1) {
      const int32_t whole = read ? ImageFromBytes(bytes) : -1;
      std::vector<int32_t> made{whole};
      AppendCells(made, whole, gGraphicDivX[static_cast<size_t>(index)], gGraphicDivY[static_cast<size_t>(index)]);
      entry.assign(std::move(made));
    }
  }
  return 1;
}

uint8_t ReleaseGraphicCache() {
  gGraphicHandles.clear();
  gGraphicIndex.clear();
  gGraphicDivX.clear();
  gGraphicDivY.clear();
  return 1;
}

int32_t LoadDividedGraphic(int32_t divX, int32_t divY, std::vector<int32_t>* cells, uint8_t quiet,
                           const std::string& name) {
  if (name.empty()) return -1;
  const std::optional<std::string> allowed = ResolveDataFilePath(name, quiet == 0);
  if (!allowed) return -1;
  const std::string& path = *allowed;
  const int32_t handle = DataFileOpen(path, 0);
  if (handle == 0) {
    if (quiet == 0)
      ReportError(1, FormatText(GetMessageText("■ファイル %s (分割 %d,%d)が見つかりません\n"), {path, divX, divY}),
                  GetMessageText("ファイル読み込みエラー"), "");
    return -1;
  }
  std::vector<uint8_t> bytes;
  const int32_t whole = ReadOpenFile(path, handle, bytes) ? ImageFromBytes(bytes) : -1;
  // A read or decode failure is reported even when quiet is 1; quiet silences only the
  // missing-file case.
  if (whole == -1)
    ReportError(1, FormatText(GetMessageText("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), {name}), "",
                ErrorLocationText());
  // With no list, or a 1 x 1 grid, the caller's cells vector is left as it was.
  if (cells != nullptr && (divX > 1 || divY > 1)) {
    cells->clear();
    if (whole == -1) {
      // On failure the list still gets its full length, all -1: a 4 x 3 grid gives 13 entries;
      // negative counts become 0, leaving one entry.
      cells->assign(1 + static_cast<size_t>(std::max(divX, 0)) * static_cast<size_t>(std::max(divY, 0)), -1);
    } else {
      cells->push_back(whole);
      AppendCells(*cells, whole, divX, divY);
    }
  }
  return whole;
}

int32_t GraphicEntryOf(const std::string& name) {
  auto it = gGraphicIndex.find(name);
  return it == gGraphicIndex.end() ? -1 : it->second;
}
