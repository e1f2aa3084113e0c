#include "presentation/picture_image_cache.h"

#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_utils.h"
#include "data/files/stream_functions.h"
#include "platform/movies/movies.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_messages.h"
#include "presentation/picture_shell.h"
#include "presentation/screen_mask.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/system_variables.h"

std::vector<PictureImageEntry> gPictureImages;

std::map<std::string, int32_t> gPictureImageReleased;
std::map<std::string, int32_t> gPictureImageOwner;

namespace {

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void ReportLoad(const char* key, const std::string& path) {
  ReportError(1, GetMessageText(kPictureFileErrorHead), FormatText(GetMessageText(key), {path}), ErrorLocationText());
}

// Opens the file through the data-file layer and makes an image of it: in
// test play from the bytes read whole (not for movies), otherwise through
// the platform's loader. -2 when the file cannot be opened, -1 when it is
// not an image.
int32_t LoadImageFile(const std::string& path) {
  int32_t file = DataFileOpen(path, 0);
  if (file == 0) return -2;
  int32_t image = -1;
  if (PictureTestPlay() && !IsMovieFileName(path)) {
    int64_t size = DataFileSize(path);
    if (size > 0) {
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      int64_t read = DataFileRead(bytes.data(), size, file);
      if (read > 0) image = PlatformCreateImageFromMemory(bytes.data(), read, nullptr, 0, 1, 0);
    }
  } else if (IsMovieFileName(path)) {
    image = PlatformLoadMovie(path);
  } else {
    image = PlatformLoadImage(path, 0);
  }
  PlatformCloseHandle(file);
  return image;
}

// Cuts `image` (w x h) into divX x divY cells of cw x ch, row by row.
std::vector<int32_t> CutCells(int32_t image, int32_t divX, int32_t divY, int32_t cw, int32_t ch) {
  std::vector<int32_t> cells;
  if (divX < 1 || divY < 1) return cells;
  cells.reserve(static_cast<size_t>(int64_t{divX} * divY));
  for (int32_t y = 0; y < divY; ++y)
    for (int32_t x = 0; x < divX; ++x) cells.push_back(PlatformDeriveImage(x * cw, y * ch, cw, ch, image));
  return cells;
}

bool IsCaptureName(const std::string& name) { return name == "<SCREENSHOT>" || name == "<MAP_SCREENSHOT>"; }

// A view of the image of one of the two screen captures, named by its
// reserved name, for the cache to own: -1 for another name or a capture not
// taken yet.
int32_t CaptureView(const std::string& name) {
  int32_t graph = -1;
  if (name == "<SCREENSHOT>") {
    graph = gGameSystem.screenshotGraph.get();
  } else if (name == "<MAP_SCREENSHOT>") {
    graph = gGameSystem.mapScreenshotGraph.get();
  }
  int32_t w = 0, h = 0;
  if (graph <= 0 || PlatformGetImageSize(graph, &w, &h) != 0) return -1;
  return PlatformDeriveImage(0, 0, w, h, graph);
}

// Removes the cache entries that `pick` chooses, releasing their images.
template <class Pick>
void EraseEntries(Pick pick) {
  gPictureImages.erase(std::remove_if(gPictureImages.begin(), gPictureImages.end(), pick), gPictureImages.end());
}

// Reloads a picture's image with its own division counts (3 x 3 for a
// sized picture, whose division fields hold its drawn size).
void ReloadPictureFile(Game_Picture& p) {
  if (p.isShapePicture != 0) {
    int32_t w = p.divisionsX, h = p.divisionsY;
    p.LoadImage(3, 3, p.fileName);
    p.divisionsX = w;
    p.divisionsY = h;
  } else {
    p.LoadImage(p.divisionsX, p.divisionsY, p.fileName);
  }
}

}  // namespace

int32_t LoadPictureImageFile(const std::string& path) { return LoadImageFile(path); }

std::vector<int32_t> CutPictureCells(int32_t image, int32_t divX, int32_t divY, int32_t cw, int32_t ch) {
  return CutCells(image, divX, divY, cw, ch);
}

void ReportPictureLoad(const char* key, const std::string& path) { ReportLoad(key, path); }

size_t PictureImageCount() { return gPictureImages.size(); }

void ClearPictureImageCache() { gPictureImages.clear(); }

// The picture list's clear, here beside the cache it may empty.
void Game_Pictures::Clear(bool alsoImages) {
  pictures.clear();
  numbersCurrent_ = false;
  count = 0;
  bucketNumbers.fill(0);
  if (alsoImages) ClearPictureImageCache();
}

bool Game_Picture::LoadImage(int32_t divX, int32_t divY, const std::string& name) {
  std::string path = gDataFolder + name;
  size_t entry = gPictureImages.size();
  for (size_t i = 0; i < gPictureImages.size(); ++i) {
    const PictureImageEntry& cached = gPictureImages[i];
    if (cached.name == name && cached.divX == divX && cached.divY == divY) {
      entry = i;
      break;
    }
  }
  int32_t usedX = divX, usedY = divY;
  if (entry == gPictureImages.size()) {
    int32_t whole = -1;
    int32_t movie = 0;
    int32_t loop = -1;
    if (!name.empty() && name[0] == '<') {
      // Only the two captures are images; any other bracketed name (a
      // shape) reaches none, and a capture not taken yet gives no entry.
      whole = CaptureView(name);
      if (whole <= 0) return false;
    } else {
      const std::optional<std::string> allowed = ResolveDataFilePath(name);
      if (!allowed) return false;
      whole = LoadImageFile(*allowed);
      if (whole == -2) {
        if (!name.empty() && name != "<<ERROR>>") ReportLoad(kPictureFileMissing, path);
        return false;
      }
      if (whole == -1) {
        ReportLoad(kPictureFileNotImage, path);
        return false;
      }
    }
    movie = IsMovieFileName(path) ? 1 : 0;
    if (PlatformPlayMovie(whole, 1, 0) != -1) {
      PlatformSeekMovie(whole, 0);
      PlatformPlayMovie(whole, 1, 0);
      // The game's volume, clamped before it is cubed.
      int32_t v = std::clamp(GetSystemVariable(gGameVariables, 100), 0, 100);
      double cube = static_cast<double>(100 - v) * (100 - v) * (100 - v);
      PlatformSetMovieVolume(10000 - static_cast<int32_t>(cube) / 100, whole);
      loop = (path.find("_loop.") != std::string::npos || path.find("_LOOP.") != std::string::npos) ? 1 : 0;
      movieLoop = loop;
      moviePosition = 0;
      moviePlaying = 1;
      movieVolume = 100;
      movieSpeed = 100;
    }
    int32_t w = 0, h = 0;
    PlatformGetImageSize(whole, &w, &h);
    if (divX > w || divY > h) {
      ReportError(1, FormatText(GetMessageText(kPictureSplitTooLarge), {divX, divY, w, h}), ErrorLocationText(), "");
      usedX = usedY = 1;
    }
    int32_t cw = w / std::max(usedX, 1), ch = h / std::max(usedY, 1);
    gPictureImages.push_back({name, OwnedHandle(whole), divX, divY,
                              OwnedHandleList(CutCells(whole, usedX, usedY, cw, ch)), cw, ch, w, h,
                              (loop == 1 ? 2 : 0) + movie});
  }
  const PictureImageEntry& cached = gPictureImages[entry];
  image = cached.handle.get();
  previousCells = cells;
  cells = cached.cells.handles();
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;
  imageWidth = cached.width;
  imageHeight = cached.height;
  cellWidth = cached.cellWidth;
  cellHeight = cached.cellHeight;
  isMovie = cached.movieFlags & 1;
  movieLoop = (cached.movieFlags >> 1) & 1;
  shapeKind = -1;
  shapeFilled = 1;
  divisionsX = usedX;
  divisionsY = usedY;
  return true;
}

void ReleaseOrphanPictureImages() {
  for (const auto& released : gPictureImageReleased) {
    const auto& name = released.first;
    auto owner = gPictureImageOwner.find(name);
    bool inUse = false;
    for (size_t i = 0; i < gPictures.size() && !inUse; ++i) {
      const Game_Picture& p = gPictures[i];
      if (p.fileName != name) continue;
      if (owner != gPictureImageOwner.end() && p.number == owner->second && p.erased == 1) continue;
      inUse = true;
    }
    if (inUse) continue;
    EraseEntries([&name](const PictureImageEntry& cached) { return cached.name == name; });
  }
  gPictureImageReleased.clear();
  gPictureImageOwner.clear();
}

void ReloadPictureImages(int32_t mode) {
  if (mode == 0) {
    // The images keep their handles: the files' pixels are read into them
    // again (a capture's view keeps the capture's pixels).
    for (PictureImageEntry& cached : gPictureImages)
      PlatformReloadImage(gDataFolder + cached.name, cached.handle.get(), 0);
  } else {
    // Every image is made anew: the captures' images first, so that the
    // entries of the captures can view them.
    gGameSystem.TakeScreenshot(99);
    for (PictureImageEntry& cached : gPictureImages) {
      cached.cells.clear();
      cached.handle.reset();
      const int32_t whole =
          IsCaptureName(cached.name) ? CaptureView(cached.name) : PlatformLoadImage(gDataFolder + cached.name, 0);
      cached.handle.reset(whole);
      int32_t w = 0, h = 0;
      PlatformGetImageSize(whole, &w, &h);
      const int32_t divX = cached.divX, divY = cached.divY;
      if (divX >= 1 && divY >= 1) cached.cells.assign(CutCells(whole, divX, divY, w / divX, h / divY));
    }
  }
  for (size_t i = 0; i < gPictures.size(); ++i)
    if (gPictures[i].moviePosition >= 0) gPictures[i].movieRestore = 1;
  if (mode == 1) {
    for (size_t i = 0; i < gPictures.size(); ++i) {
      Game_Picture& p = gPictures[i];
      if (p.fileName.empty() || (p.fileName[0] == '<' && !IsCaptureName(p.fileName))) continue;
      p.DropEffectScreen();
      ReloadPictureFile(p);
      const auto filters = p.filters;
      for (const auto& entry : filters) p.ApplyFilter(entry);
    }
  }
  if (gScreenMask.created == 1) gScreenMask.Rebuild();
}

bool ReloadPictureImageFile(std::string name) {
  std::string key = UpperAscii(std::move(name));
  EraseEntries([&key](const PictureImageEntry& cached) { return UpperAscii(cached.name) == key; });
  for (size_t i = 0; i < gPictures.size(); ++i) {
    Game_Picture& p = gPictures[i];
    if (UpperAscii(p.fileName) != key) continue;
    p.DropEffectScreen();
    ReloadPictureFile(p);
    const auto filters = p.filters;
    for (const auto& entry : filters) p.ApplyFilter(entry);
  }
  return true;
}
