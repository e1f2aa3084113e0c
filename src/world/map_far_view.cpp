/*
 * Runs the panorama and fog layers: each FarViewLayer reaches its settings in gGameSystem through
 * isFog, loads an image by database number (Change) or by stored file text (LoadImage), advances a
 * scroll offset in eighths of a pixel (Step) and tiles the image in four pieces (Draw). Draw is
 * the per-frame entry: it calls Change when the number differs from loadedNumber and LoadImage
 * when a reload is pending, so setting changes take effect at the next draw. Number -1 means no
 * image, and -2 means an image taken from file text.
 */
#include "world/map_far_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/text/text_code_escapes.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/variables_world_seam.h"
#include "world/game_map.h"
#include "world/map_renderer.h"

// The scene Change functions do nothing while these are null.
FarViewLayer* gPanorama = nullptr;
FarViewLayer* gFog = nullptr;

namespace {

// Numbered far views are read from this system database type: string 0 is the file, numbers 1 and
// 2 are the speeds, and number 3 is the parallax divisor.
constexpr int32_t kFarViewType = 13;

// Pointers into gGameSystem and gGameRunState, so one code path serves both layers.
struct Settings {
  int32_t* number;
  std::string* file;
  int32_t* speedX;
  int32_t* speedY;
  int32_t* divisor;
  uint8_t* reloadPending;
};

Settings SettingsOf(bool fog) {
  Game_System& s = gGameSystem;
  if (fog)
    return {&s.fogNumber, &s.fogFile, &s.fogSpeedX, &s.fogSpeedY, &s.fogParallax, &gGameRunState.fogReloadPending};
  return {&s.panoramaNumber, &s.panoramaFile,     &s.panoramaSpeedX,
          &s.panoramaSpeedY, &s.panoramaParallax, &gGameRunState.panoramaReloadPending};
}

// A line read as a decimal integer (leading blanks, a sign, digits), limited
// to 32 bits.
int32_t LineValue(const std::string& line) {
  errno = 0;
  // Non-numeric text gives 0 and trailing text is ignored: "  -12abc" gives -12. Out-of-range
  // values clamp to 32 bits.
  const long long v = std::strtoll(line.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

int32_t SoftMode() { return gSoftModeFlag >= 1 ? 1 : 0; }

}  // namespace

void ChangeSceneFog() {
  if (gFog != nullptr) gFog->Change();
}

void ChangeScenePanorama() {
  if (gPanorama != nullptr) gPanorama->Change();
}

int32_t& FarViewLayer::Number() const { return *SettingsOf(isFog).number; }

void FarViewLayer::Change() {
  Settings st = SettingsOf(isFog);
  drawOffsetX = drawOffsetY = scrollAccumX = scrollAccumY = 0;
  imageIndex = -1;
  // A 2 x 2 placeholder keeps Step's divisions away from zero until an image loads.
  imageWidth = imageHeight = 2;
  const int32_t number = *st.number;
  // -1 clears the file name, so LoadImage later finds nothing to load.
  if (number == -1) {
    st.file->clear();
    loadedNumber = -1;
    return;
  }
  std::string name;
  if (number == -2) {
    name = TextCodesToEscapes(*st.file);
  } else if (number >= 0 && number < gSystemDatabase.GetDataCount(kFarViewType)) {
    name = gSystemDatabase.GetString(kFarViewType, number, 0);
    *st.speedX = gSystemDatabase.GetNumber(kFarViewType, number, 1);
    *st.speedY = gSystemDatabase.GetNumber(kFarViewType, number, 2);
    // The divisor is only read when the database type has at least four items; otherwise the
    // stored one stays.
    if (gSystemDatabase.GetItemCount(kFarViewType) >= 4)
      *st.divisor = gSystemDatabase.GetNumber(kFarViewType, number, 3);
  }
  if (!name.empty()) {
    if (LoadGraphic(1, 1, 0, name) != 1) {
      ReportError(1,
                  FormatText(GetMessageText(isFog ? "フォグ画像%d番に変更されましたが、画像がありません！"
                                                  : "遠景画像%d番に変更されましたが、画像がありません！"),
                             {number}),
                  name, "");
      st.file->clear();
      // loadedNumber is set even on failure, so Draw does not call Change again and repeat the
      // error every frame.
      loadedNumber = number;
      return;
    }
    imageIndex = GraphicEntryOf(name);
    PlatformGetImageSize(gGraphicHandles[static_cast<size_t>(imageIndex)][0], &imageWidth, &imageHeight);
    *st.file = name;
  }
  loadedNumber = number;
  // One Step so the first draw already has its offsets.
  if (imageIndex >= 0) Step();
}

void FarViewLayer::LoadImage() {
  Settings st = SettingsOf(isFog);
  *st.reloadPending = 0;
  std::string text = *st.file;
  std::string name;
  if (text.find('\n') != std::string::npos) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    name = TextCodesToEscapes(lines[0]);
    *st.file = name;
    if (lines.size() > 1) *st.speedX = LineValue(lines[1]);
    if (lines.size() > 2) *st.speedY = LineValue(lines[2]);
    if (lines.size() > 3) *st.divisor = std::clamp(LineValue(lines[3]), -999, 999);
  } else {
    name = TextCodesToEscapes(text);
  }
  if (name.empty()) {
    *st.number = -1;
    return;
  }
  if (LoadGraphic(1, 1, 0, name) != 1) {
    ReportError(1,
                GetMessageText(isFog ? "フォグ画像が変更されましたが、以下の画像はありません！"
                                     : "遠景画像が変更されましたが、以下の画像はありません！"),
                name, "");
    imageIndex = -1;
  } else {
    imageIndex = GraphicEntryOf(name);
    PlatformGetImageSize(gGraphicHandles[static_cast<size_t>(imageIndex)][0], &imageWidth, &imageHeight);
    const int32_t scale = std::max(gPixelScale, 1);
    const int32_t gw = gScreenWidth / scale, gh = gScreenHeight / scale;
    // Only a warning: an image smaller than one screen is still used.
    if (imageWidth < gw || imageHeight < gh)
      ReportError(1,
                  FormatText(GetMessageText(isFog ? "変更されたフォグ画像が、１画面以上のサイズになっていません！ > "
                                                    "横%d 縦%d (必須 %dx%d以上)"
                                                  : "変更された遠景画像が、１画面以上のサイズになっていません！ > "
                                                    "横%d 縦%d (必須 %dx%d以上)"),
                             {imageWidth, imageHeight, gw, gh}),
                  name, GetMessageText("このままでは正常に表示されません、画像のサイズを１画面分に増やしてください"));
  }
  drawOffsetX = drawOffsetY = scrollAccumX = scrollAccumY = 0;
  *st.number = -2;
  loadedNumber = -2;
}

void FarViewLayer::Scroll() {
  if (Number() == -1 || imageIndex < 0) return;
  Step();
}

void FarViewLayer::Step() {
  Settings st = SettingsOf(isFog);
  // Offsets are kept in eighths of a pixel, so one image period is 8 * width.
  const int64_t w8 = int64_t{8} * std::max(imageWidth, 1), h8 = int64_t{8} * std::max(imageHeight, 1);
  const int32_t speed = std::max(gFrameSpeed, 1);
  // The fog divides its speed by the frame speed, while the panorama multiplies by it: speedX 3 at
  // gFrameSpeed 2 moves 6 eighths per call.
  const int64_t sx = isFog ? *st.speedX / speed : int64_t{speed} * *st.speedX;
  const int64_t sy = isFog ? *st.speedY / speed : int64_t{speed} * *st.speedY;
  int64_t accumX = int64_t{scrollAccumX} + sx + w8;
  int64_t accumY = int64_t{scrollAccumY} + sy + h8;
  const int32_t divisor = *st.divisor;
  // Scroll is in quarter pixels, so -2 * scroll is eighths; divisor 2 with scrollX 400 gives -400
  // eighths, half the map's movement. Divisor 0 fixes the layer to the screen.
  const int64_t px = divisor == 0 ? 0 : -2 * int64_t{gMap.scrollX} / divisor;
  const int64_t py = divisor == 0 ? 0 : -2 * int64_t{gMap.scrollY} / divisor;
  const int64_t x = accumX + px + gMap.shakePixelX + w8;
  const int64_t y = accumY + py + gMap.shakePixelY + h8;
  // Whole image periods are removed from the accumulator once x passes one period.
  if (x > w8) accumX -= x - x % w8;
  if (y > h8) accumY -= y - y % h8;
  // Kept bounded so that long drifts never overflow the 32-bit fields.
  scrollAccumX = static_cast<int32_t>(accumX % (w8 * 1024));
  scrollAccumY = static_cast<int32_t>(accumY % (h8 * 1024));
  // Floor remainders: a scroll far to the right or down leaves x or y
  // negative, and the offset must still lie inside the image.
  drawOffsetX = FloorMod(x, w8);
  drawOffsetY = FloorMod(y, h8);
}

void FarViewLayer::Draw() {
  Settings st = SettingsOf(isFog);
  if (loadedNumber != *st.number) Change();
  if (*st.reloadPending != 0) LoadImage();
  if (*st.number == -1 || imageIndex < 0 || static_cast<size_t>(imageIndex) >= gGraphicHandles.size()) return;
  const int32_t image = gGraphicHandles[static_cast<size_t>(imageIndex)][0];
  const int32_t soft = SoftMode();
  int32_t transparent = 0;
  if (isFog) {
    const int32_t blend = gGameSystem.fogBlend;
    // fogBlend 0 or less maps to mode 1, 1 to 2, 2 to 3, and anything above to 4; the opacity is
    // clamped to 0 .. 255 - soft.
    const int32_t mode = blend <= 0 ? 1 : blend == 1 ? 2 : blend == 2 ? 3 : 4;
    PlatformSetBlendMode(mode, std::max(0, std::min(gGameSystem.fogOpacity, 255 - soft)));
    transparent = 1;
  } else if (soft == 0) {
    PlatformSetBlendMode(0, 255);
  } else if (soft == 1) {
    PlatformSetBlendMode(1, 254);
  }
  const int32_t w = imageWidth, h = imageHeight;
  const int32_t m = std::max(gPixelScale, 1);
  // Unstretched drawing applies only when the zoom times the pixel scale is exactly 100.
  if (int64_t{gMap.zoomCurrent} * m == 100) {
    // The image is drawn as four pieces split at the pixel offset (ox, oy), which shifts it around
    // by that offset.
    const int32_t ox = drawOffsetX / 8, oy = drawOffsetY / 8;
    PlatformDrawImagePart(ox, oy, 0, 0, w - ox, h - oy, image, transparent);
    PlatformDrawImagePart(0, 0, w - ox, h - oy, ox, oy, image, transparent);
    PlatformDrawImagePart(0, oy, w - ox, 0, ox, h - oy, image, transparent);
    PlatformDrawImagePart(ox, 0, 0, h - oy, w - ox, oy, image, transparent);
    return;
  }
  // An offset of 4 to 7 eighths is raised to the next whole pixel.
  if (drawOffsetX % 8 >= 4) drawOffsetX += 8 - drawOffsetX % 8;
  if (drawOffsetY % 8 >= 4) drawOffsetY += 8 - drawOffsetY % 8;
  const int32_t ox = drawOffsetX / 8, oy = drawOffsetY / 8;
  const int64_t z = gMap.zoomCurrent - 100;
  const int64_t zx = gMap.zoomCurrentX, zy = gMap.zoomCurrentY;
  // Each edge p maps to p + (p - centre) * z / 100, times the scale. At zoom 150, centre 160, m =
  // 1 and w = 320, left is -80 and right is 400, a width of 480.
  const int32_t left = static_cast<int32_t>(-(z * zx * m) / 100);
  const int32_t seamX = static_cast<int32_t>(((ox - zx) * z * m) / 100 + int64_t{drawOffsetX} * m / 8);
  const int32_t right = static_cast<int32_t>(((w - zx) * z * m) / 100 + int64_t{w} * m);
  const int32_t top = static_cast<int32_t>(-(z * zy * m) / 100);
  const int32_t seamY = static_cast<int32_t>(((oy - zy) * z * m) / 100 + int64_t{drawOffsetY} * m / 8);
  const int32_t bottom = static_cast<int32_t>(((h - zy) * z * m) / 100 + int64_t{h} * m);
  // The same four pieces, each stretched between the zoomed edges and the seam.
  PlatformDrawImageStretched(seamX, seamY, right, bottom, PlatformImagePart{image, 0, 0, w - ox, h - oy}, transparent);
  PlatformDrawImageStretched(left, top, seamX, seamY, PlatformImagePart{image, w - ox, h - oy, ox, oy}, transparent);
  PlatformDrawImageStretched(left, seamY, seamX, bottom, PlatformImagePart{image, w - ox, 0, ox, h - oy}, transparent);
  PlatformDrawImageStretched(seamX, top, right, seamY, PlatformImagePart{image, 0, h - oy, w - ox, oy}, transparent);
}
