// Filters of a picture and its effect screen: a filter never changes the
// picture's own image, which the image cache or the screen captures share
// with other pictures. The first filter copies the image (or loads the file
// again) into an image of the picture's own, the effect screen, which the
// picture then draws; each filter changes that screen once and stays listed
// so that a rebuilt image can be filtered again.
#include <algorithm>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/files/path_utils.h"
#include "platform/render/graphics.h"
#include "presentation/game_picture.h"
#include "presentation/picture_effects.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_messages.h"
#include "state/shell_values.h"

namespace {

// Loads the picture's file again into an image of its own, cut into
// columns x rows cells; false (nothing changed) when it cannot.
bool LoadEffectImage(Game_Picture& p, int32_t columns, int32_t rows) {
  const std::string path = gDataFolder + p.fileName;
  const int32_t image = LoadPictureImageFile(path);
  if (image == -2) {
    ReportPictureLoad(kPictureFileMissing, path);
    return false;
  }
  if (image == -1) {
    ReportPictureLoad(kPictureFileNotImage, path);
    return false;
  }
  int32_t w = 0, h = 0;
  PlatformGetImageSize(image, &w, &h);
  if (columns > w || rows > h) {
    ReportError(1, FormatText(GetMessageText(kPictureSplitTooLarge), {columns, rows, w, h}), ErrorLocationText(), "");
    columns = rows = 1;
  }
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  p.image = image;
  p.previousCellWidth = p.cellWidth;
  p.previousCellHeight = p.cellHeight;
  p.imageWidth = w;
  p.imageHeight = h;
  p.cellWidth = w / columns;
  p.cellHeight = h / rows;
  p.cells = CutPictureCells(image, columns, rows, p.cellWidth, p.cellHeight);
  p.isMovie = IsMovieFileName(p.fileName) ? 1 : 0;
  p.shapeKind = -1;
  p.shapeFilled = 1;
  p.divisionsX = columns;
  p.divisionsY = rows;
  return true;
}

// The platform filter of one entry on the effect screen.
void RunFilter(int32_t image, const std::vector<int32_t>& entry) {
  const int32_t e1 = entry[1], e2 = entry[2], e3 = entry[3], e4 = entry[4];
  switch (entry[0]) {
    case PictureFilterHsbRelative: PlatformFilterImage(image, 5, 0, ((e1 % 360) + 180) % 360 - 180, e2, e3); break;
    case PictureFilterHsbAbsolute: PlatformFilterImage(image, 5, 1, e1, e2, e3); break;
    case PictureFilterBlur: {
      const int32_t width = e1 <= 7 ? 8 : (e1 <= 11 ? 16 : 32);
      const int64_t strength = int64_t{std::clamp(e1, 0, 16)} * (int64_t{e1} * 10 + 10);
      PlatformFilterImage(image, 1, width, static_cast<int32_t>(std::clamp<int64_t>(strength, 0, INT32_MAX)));
      break;
    }
    case PictureFilterInvert: PlatformFilterImage(image, 6); break;
    case PictureFilterLevels:
      PlatformFilterImage(image, 7, std::clamp(e1, 0, 255), std::clamp(e2, 0, 255), 100, std::clamp(e3, 0, 255),
                          std::clamp(e4, 0, 255));
      break;
    default: break;
  }
}

}  // namespace

void Game_Picture::PrepareEffectScreen() {
  int32_t cx = divisionsX, cy = divisionsY;
  if (isShapePicture != 0) cx = cy = 3;
  if (effectScreen) return;
  const int32_t target = PlatformGetDrawTarget();
  const bool software = gSoftModeFlag != 0;
  if (software && captureKind < 1 && shapeKind < 0) {
    // Software drawing reads an image from a file again.
    const int32_t sizedW = divisionsX, sizedH = divisionsY;
    const int32_t ownImage = image;
    const std::vector<int32_t> ownCells = cells;
    if (!LoadEffectImage(*this, cx, cy)) return;  // keeps the own image; no filter
    savedImage = ownImage;
    savedCells = ownCells;
    if (isShapePicture != 0) {
      divisionsX = sizedW;
      divisionsY = sizedH;
    }
    // The file's image read again is the picture's own, with its cells.
    effectScreen.reset(image);
    effectCells.assign(cells);
    return;
  }
  const int32_t screen = PlatformMakeDrawTarget(imageWidth, imageHeight, software ? 0 : 1);
  if (screen == -1) return;  // no effect screen: the own image stays, the filter is skipped
  PlatformSetDrawTarget(screen);
  PlatformSetBlendMode(0, 255);
  PlatformSetDrawBrightness(255, 255, 255);
  PlatformDrawImage(0, 0, image, 1);
  PlatformSetDrawTarget(target);
  effectScreen.reset(screen);
  savedImage = image;
  image = screen;
  // Cells shared with the image cache (a captured screen's) stay alive:
  // only a picture's effect screen and its cells are the picture's own.
  savedCells = cells;
  cells.clear();
  if (cutEnabled != 0) {
    cells.push_back(PlatformDeriveImage(0, 0, imageWidth, imageHeight, screen));
  } else {
    for (int32_t y = 0; y < cy; ++y)
      for (int32_t x = 0; x < cx; ++x)
        cells.push_back(PlatformDeriveImage(x * cellWidth, y * cellHeight, cellWidth, cellHeight, screen));
  }
  effectCells.assign(cells);
}

void Game_Picture::ApplyFilter(const std::vector<int32_t>& entry) {
  if (shapeKind >= 0 || isStringPicture != 0) return;
  PrepareEffectScreen();
  if (!effectScreen || entry.size() < 5) return;
  RunFilter(image, entry);
}

void Game_Picture::ReleaseEffectScreen() {
  if (!effectScreen) return;
  const int32_t ownImage = savedImage;
  std::vector<int32_t> ownCells = std::move(savedCells);
  DropEffectScreen();
  image = ownImage;
  cells = std::move(ownCells);
  filters.clear();
}

void Game_Picture::DropEffectScreen() {
  effectCells.clear();
  effectScreen.reset();
  savedImage = -1;
  savedCells.clear();
}

void AddPictureFilter(Game_Picture& p, int32_t filterKind, int32_t e1, int32_t e2, int32_t e3, int32_t t) {
  if (p.isStringPicture != 0 || p.shapeKind >= 0 || p.isMovie == 1) return;
  p.filters.push_back({filterKind, e1, e2, e3, t});
  const std::vector<int32_t> entry = p.filters.back();
  p.ApplyFilter(entry);
}
