// The drawing half of a picture: its opacity and blend kind become the
// platform's blend mode and parameter, its colour the draw brightness (a
// second additive pass for colours brighter than normal), and the image
// cell, shape, nine-cell frame or text block is drawn where the state half
// placed it. Every platform setting changed for a picture is put back,
// except the mask switch, which the layer switches off after its walk.
#include "presentation/picture_draw.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_render.h"
#include "presentation/picture_values.h"
#include "presentation/screen_mask.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

// The platform blend modes of the picture blend kinds 0 normal, 1 add,
// 2 subtract, 3 multiply, 4 invert.
constexpr int32_t PictureBlendTable[5] = {1, 2, 3, 11, 10};
constexpr int32_t GradationDigitStep = 29;

// The picture numbers of a layer, first to last (none for other layers).
struct LayerNumbers {
  int32_t first, last;
};
LayerNumbers NumbersOfLayer(int32_t layer) {
  switch (layer) {
    case -2: return {INT32_MIN, -100000};
    case -1: return {-99999, -1};
    case 0: return {0, 99999};
    case 1: return {100000, INT32_MAX};
    default: return {0, -1};
  }
}

// Turned picture draws of the layer being drawn, held so that they are drawn
// together (the rows shared among threads); drawn before any other kind of
// draw and at the end of the layer. Null outside a layer's walk.
std::vector<PlatformRotatedDraw>* gHeldDraws = nullptr;

void DrawHeldPictures() {
  if (!gHeldDraws || gHeldDraws->empty()) return;
  PlatformDrawImagesRotated(gHeldDraws->data(), gHeldDraws->size());
  gHeldDraws->clear();
}

// The mask switch as the picture asks (while a mask screen exists).
void SetPictureMask(const Game_Picture& p) {
  if (!MaskScreenExists()) return;
  if (p.maskUse == -1 || p.maskUse == 0) PlatformSetMaskEnabled(0);
  if (p.maskUse == 1) PlatformSetMaskEnabled(1);
}

class PictureDrawer {
 public:
  PictureDrawer(Game_Picture& p, PictureDrawState& s) : p_(p), s_(s), scale_(gPixelScale) {}

  void Draw() {
    int32_t a = PictureOpacityNow(s_.opacityT, s_.opacityS, s_.r, s_.d);
    const int32_t fadedA = p_.fadingOut != 0 ? PictureFadedOpacity(s_.opacityT, s_.r, s_.d) : a;
    if (TurnedImageMisses()) {
      LeavePictureUndrawn(p_, fadedA);
      return;
    }
    SetPictureMask(p_);
    PictureEffectColour(p_, &s_.effR, &s_.effG, &s_.effB);
    const int32_t filter = PlatformGetDrawFilter();
    if (p_.nearestFilter == 1) PlatformSetDrawFilter(0);
    // A blend kind past the table draws without blending.
    const int32_t mode = p_.blendMode >= 0 && p_.blendMode <= 4 ? PictureBlendTable[p_.blendMode] : 0;
    PlatformSetBlendMode(mode, a);
    if (p_.fadingOut != 0) {
      a = fadedA;
      PlatformSetBlendMode(mode, a);
    }
    p_.drawnOpacity = a;

    const int32_t colour[3] = {Lerped(p_.toneRed, p_.startToneRed), Lerped(p_.toneGreen, p_.startToneGreen),
                               Lerped(p_.toneBlue, p_.startToneBlue)};
    const int32_t eff[3] = {s_.effR, s_.effG, s_.effB};
    int32_t tone[3] = {255, 255, 255};
    if (p_.number < 0 && gDataVersion >= PictureToneDataVersion) {
      for (size_t i = 0; i < 3; ++i)
        if (gGameSystem.toneCurrent[i] < 0) tone[i] = 255 + gGameSystem.toneCurrent[i];
    }
    int32_t v[3];
    for (size_t i = 0; i < 3; ++i) v[i] = std::min(255, colour[i] + 255 + eff[i]) * tone[i] / 255;
    PlatformSetDrawBrightness(v[0], v[1], v[2]);
    DrawOnce();
    const bool brighter = p_.toneRed + s_.effR > 0 || p_.startToneRed + s_.effR > 0 || p_.toneGreen + s_.effG > 0 ||
                          p_.startToneGreen + s_.effG > 0 || p_.toneBlue + s_.effB > 0 ||
                          p_.startToneBlue + s_.effB > 0;
    if (brighter) {
      PlatformSetDrawBrightness(std::max(0, colour[0] + eff[0]), std::max(0, colour[1] + eff[1]),
                                std::max(0, colour[2] + eff[2]));
      PlatformSetBlendMode(2, a);
      DrawOnce();
    }
    PlatformResetBlendAndBrightness();
    if (p_.nearestFilter == 1) PlatformSetDrawFilter(filter);
  }

 private:
  int32_t Lerped(int32_t target, int32_t start) const {
    return TruncToInt32((start - target) * static_cast<double>(s_.r) / s_.d + target);
  }

  // The arguments of a turned image's draw: the centre, the cell's turning
  // point, the scales and the angle (`fast`), or one scale about the cell's
  // own centre (older game data).
  struct TurnedArgs {
    bool fast;
    float x, y, cx, cy, zx, zy, theta;
    double scale;
  };
  TurnedArgs TurnedArgsOf() const {
    const float s = static_cast<float>(scale_);
    TurnedArgs t{};
    t.x = float(s_.cx) * s;
    t.y = float(s_.cy) * s;
    t.theta = static_cast<float>(s_.theta);
    t.fast = gDataVersion >= PictureRotationDataVersion;
    if (t.fast) {
      t.cx = static_cast<float>(p_.cellWidth / 2);
      t.cy = static_cast<float>(p_.cellHeight / 2);
      t.zx = static_cast<float>(s_.zx * 0.01 * scale_ * s_.pz / 100);
      t.zy = static_cast<float>(s_.zy * 0.01 * scale_ * s_.pz / 100);
    } else {
      // Older game data: one scale for both axes, the y zoom where the x
      // zoom is exactly 100.
      const double zT = s_.zoomXT != 100.0 ? s_.zoomXT : s_.zoomYT;
      const double zS = s_.zoomXS != 100.0 ? s_.zoomXS : s_.zoomYS;
      const double tz = s_.pz * zT / 100, st = s_.pz * zS / 100;
      t.scale = (tz + (st - tz) * s_.r / s_.d) * 0.01 * scale_;
    }
    return t;
  }

  // A turned image whose draws (both passes) would leave the target as it
  // is, asked of the platform's own test with the draw's own arguments.
  bool TurnedImageMisses() const {
    if (s_.placement != PicturePlacement::kImage || !s_.rotated) return false;
    const int32_t cell = p_.cells[static_cast<size_t>(s_.pattern - 1)];
    const TurnedArgs t = TurnedArgsOf();
    if (p_.cutEnabled == 1) {
      const PlatformImagePart part{cell, p_.cutX, p_.cutY, p_.cutWidth, p_.cutHeight};
      return t.fast ? PlatformRotatedFastMissesTarget(t.x, t.y, t.cx, t.cy, t.zx, t.zy, part)
                    : PlatformRotatedFMissesTarget(t.x, t.y, t.scale, part);
    }
    return t.fast ? PlatformRotatedFastMissesTarget(t.x, t.y, t.cx, t.cy, t.zx, t.zy, cell)
                  : PlatformRotatedFMissesTarget(t.x, t.y, t.scale, cell);
  }

  // A plain turned image of a whole cell: the draws that can be held.
  bool Holdable() const {
    return gHeldDraws && s_.placement != PicturePlacement::kString && s_.placement != PicturePlacement::kSized &&
           s_.placement != PicturePlacement::kCorners && s_.rotated && p_.cutEnabled != 1;
  }

  void DrawOnce() {
    if (!Holdable()) DrawHeldPictures();
    switch (s_.placement) {
      case PicturePlacement::kString:
        p_.textBlock.Draw(1, s_.theta, s_.zx * s_.pz / 10000.0, s_.zy * s_.pz / 10000.0);
        break;
      case PicturePlacement::kSized:
        if (p_.shapeKind >= 0) {
          DrawShape();
        } else {
          DrawFrame();
        }
        break;
      default: DrawImage(); break;
    }
  }

  void DrawShape() {
    const int32_t s = scale_;
    const int32_t L = s_.left * s, T = s_.top * s, R = s_.right * s, B = s_.bottom * s;
    const uint32_t white = PlatformGetColorCode(255, 255, 255);
    switch (p_.shapeKind) {
      case 0: PlatformDrawBox(L, T, R, B, white, p_.shapeFilled != 0 ? 1 : 0); break;
      case 1: PlatformDrawLine(L, T, R, B, white, p_.shapeFilled); break;
      case 2:
        PlatformDrawOval((L + R) / 2, (T + B) / 2, std::abs(R - L) / 2, std::abs(B - T) / 2, white, p_.shapeFilled, 1);
        break;
      case 3:
        switch (p_.shapeParameter) {
          case 1: PlatformDrawTriangle(L, T, R, T, (L + R) / 2, B, white, p_.shapeFilled); break;
          case 2: PlatformDrawTriangle(R, T, R, B, L, (T + B) / 2, white, p_.shapeFilled); break;
          case 3: PlatformDrawTriangle(L, T, L, B, R, (T + B) / 2, white, p_.shapeFilled); break;
          case 4: PlatformDrawTriangle(L, B, R, B, (L + R) / 2, T, white, p_.shapeFilled); break;
          default: break;
        }
        break;
      case 4:
      case 5: DrawGradation(L, T, R, B); break;
      default: break;
    }
  }

  void DrawGradation(int32_t L, int32_t T, int32_t R, int32_t B) {
    const int32_t s = std::max(1, scale_);
    int32_t digits[6];
    int32_t v = p_.shapeParameter;
    for (int32_t i = 5; i >= 0; --i) {
      digits[i] = v % 10;
      v /= 10;
    }
    auto level = [](int32_t digit) { return std::clamp(digit * GradationDigitStep, 0, 255); };
    const int32_t first[3] = {level(digits[0]), level(digits[1]), level(digits[2])};
    const int32_t last[3] = {level(digits[3]), level(digits[4]), level(digits[5])};
    const bool across = p_.shapeKind == 4;
    const int32_t n = (across ? std::abs(R - L) : std::abs(B - T)) / s;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t colour =
          PlatformGetColorCode(first[0] - (first[0] - last[0]) * i / n, first[1] - (first[1] - last[1]) * i / n,
                               first[2] - (first[2] - last[2]) * i / n);
      if (across) {
        PlatformDrawBox(L + i * s, T, L + (i + 1) * s, B, colour, 1);
      } else {
        PlatformDrawBox(L, T + i * s, R, T + (i + 1) * s, colour, 1);
      }
    }
    const uint32_t lastColour = PlatformGetColorCode(last[0], last[1], last[2]);
    if (across) {
      PlatformDrawBox(L + n * s, T, R, B, lastColour, 1);
    } else {
      PlatformDrawBox(L, T + n * s, R, B, lastColour, 1);
    }
  }

  void DrawFrame() {
    if (p_.cells.size() < 9) return;
    const float s = static_cast<float>(scale_);
    const double L = s_.left, T = s_.top, R = s_.right, B = s_.bottom;
    const double w = p_.cellWidth, h = p_.cellHeight;
    auto stretch = [&](size_t cell, double x1, double y1, double x2, double y2) {
      PlatformDrawImageStretchedF(float(x1) * s, float(y1) * s, float(x2) * s, float(y2) * s, p_.cells[cell], 1);
    };
    stretch(0, L, T, L + w, T + h);
    stretch(2, R - w, T, R, T + h);
    stretch(6, L, B - h, L + w, B);
    stretch(8, R - w, B - h, R, B);
    struct Part {
      size_t cell;
      double x1, y1, x2, y2;
    };
    const Part parts[5] = {{3, L, T + h, L + w, B - h},
                           {5, R - w, T + h, R, B - h},
                           {1, L + w, T, R - w, T + h},
                           {4, L + w, T + h, R - w, B - h},
                           {7, L + w, B - h, R - w, B}};
    for (const Part& part : parts) {
      if (p_.altDraw == 0) {
        stretch(part.cell, part.x1, part.y1, part.x2, part.y2);
        continue;
      }
      const bool middleColumn = part.cell == 1 || part.cell == 4 || part.cell == 7;
      const bool middleRow = part.cell == 3 || part.cell == 4 || part.cell == 5;
      const int32_t iw = std::max(1, TruncToInt32(2 * w)), ih = std::max(1, TruncToInt32(2 * h));
      const float ox = middleColumn ? static_cast<float>((TruncToInt32(R - w - L) % iw) / 2) : 0.0f;
      const float oy = middleRow ? static_cast<float>((TruncToInt32(B - h - T) % ih) / 2) : 0.0f;
      const double turn = part.cell == 4 ? p_.angle / 1800.0 * kGamePi : 0.0;
      PlatformDrawImageTiled(float(part.x1) * s, float(part.y1) * s, float(part.x2) * s, float(part.y2) * s, ox, oy,
                             scale_, turn, p_.cells[part.cell], 1);
    }
  }

  void DrawImage() {
    const int32_t cell = p_.cells[static_cast<size_t>(s_.pattern - 1)];
    if (p_.cutEnabled == 1) {
      // The cut rectangle is drawn straight from the cell: no image of its
      // own is made and released every frame.
      DrawCell(PlatformImagePart{cell, p_.cutX, p_.cutY, p_.cutWidth, p_.cutHeight});
    } else {
      DrawCell(cell);
    }
  }

  // `cell`: an image handle, or a PlatformImagePart of a cut picture.
  template <class Cell>
  void DrawCell(const Cell& cell) {
    const int32_t si = scale_;
    const float s = static_cast<float>(scale_);
    if (s_.placement == PicturePlacement::kCorners) {
      PlatformDrawImageQuadF(float(s_.x[0]) * s, float(s_.y[0]) * s, float(s_.x[1]) * s, float(s_.y[1]) * s,
                             float(s_.x[3]) * s, float(s_.y[3]) * s, float(s_.x[2]) * s, float(s_.y[2]) * s, cell, 1);
    } else if (!s_.rotated) {
      PlatformDrawImageStretched(s_.left * si, s_.top * si, s_.right * si, s_.bottom * si, cell, 1);
    } else if (const TurnedArgs t = TurnedArgsOf(); t.fast) {
      if constexpr (std::is_same_v<Cell, int32_t>) {
        if (Holdable()) {
          gHeldDraws->push_back(PlatformHoldImageRotatedFast(t.x, t.y, t.cx, t.cy, t.zx, t.zy, t.theta, cell, 1, 0, 0));
          return;
        }
      }
      PlatformDrawImageRotatedFast(t.x, t.y, t.cx, t.cy, t.zx, t.zy, t.theta, cell, 1, 0, 0);
    } else {
      if constexpr (std::is_same_v<Cell, int32_t>) {
        if (Holdable()) {
          gHeldDraws->push_back(PlatformHoldImageRotatedF(t.x, t.y, t.scale, t.theta, cell, 1, 0, 0));
          return;
        }
      }
      PlatformDrawImageRotatedF(t.x, t.y, t.scale, t.theta, cell, 1, 0, 0);
    }
  }

  Game_Picture& p_;
  PictureDrawState& s_;
  int32_t scale_;
};

}  // namespace

void DrawPictureState(Game_Picture& p, PictureDrawState& s) { PictureDrawer(p, s).Draw(); }

void LeavePictureUndrawn(Game_Picture& p, int32_t drawnOpacity) {
  SetPictureMask(p);
  p.drawnOpacity = drawnOpacity;
  PlatformResetBlendAndBrightness();
}

void DrawPictureLayer(int32_t layer) {
  // Kept from layer to layer so that its room is made once.
  static std::vector<PlatformRotatedDraw> held;
  held.clear();
  gHeldDraws = &held;
  const LayerNumbers numbers = NumbersOfLayer(layer);
  {
    struct Pass {
      Pass() { BeginPictureCullPass(); }
      ~Pass() { EndPictureCullPass(); }
    } pass;
    for (size_t i = 0; i < gPictures.size(); ++i) {
      Game_Picture& p = gPictures[i];
      if (p.number >= numbers.first && p.number <= numbers.last) p.Render(1);
    }
  }
  DrawHeldPictures();
  gHeldDraws = nullptr;
  if (MaskScreenExists()) PlatformSetMaskEnabled(0);
}
