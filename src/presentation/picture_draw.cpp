// Drawing the pictures of one number layer: each picture at its place
// between its start and its target, with its opacity, blend kind and colour
// (a second additive pass for colours brighter than normal). Images are
// drawn plainly, turned about their centre or through four corners; sized
// pictures as shapes or nine-cell frames; string pictures through their
// text block. Every platform setting changed for a picture is put back.
#include "presentation/picture_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/shell_values.h"

namespace {

// Blend kinds 0 normal, 1 add, 2 subtract, 3 multiply, 4 invert.
constexpr int32_t kBlendTable[5] = {1, 2, 3, 11, 10};
constexpr int32_t kGradationDigitStep = 29;

bool MaskScreenExists() { return PlatformGetMaskScreenByte(0, 0) >= 0; }

bool InLayer(int32_t number, int32_t layer) {
  switch (layer) {
    case -2: return number <= -100000;
    case -1: return number >= -99999 && number <= -1;
    case 0: return number >= 0 && number <= 99999;
    case 1: return number >= 100000;
    default: return false;
  }
}

struct Box {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// The anchor point's offset in a box of w x h (exact halves).
void AnchorPoint(int32_t anchor, double w, double h, double* ox, double* oy) {
  switch (anchor) {
    case 1: *ox = w / 2; *oy = h / 2; break;
    case 2: *ox = 0; *oy = h; break;
    case 3: *ox = w; *oy = 0; break;
    case 4: *ox = w; *oy = h; break;
    case 5: *ox = w / 2; *oy = 0; break;
    case 6: *ox = w / 2; *oy = h; break;
    default: *ox = 0; *oy = 0; break;
  }
}

Box SideBox(double x, double y, int32_t anchor, double w, double h) {
  double ox = 0.0, oy = 0.0;
  AnchorPoint(anchor, w, h, &ox, &oy);
  return {x - ox, y - oy, x - ox + w, y - oy + h};
}

// One frame's drawing values of a picture.
struct Frame {
  int32_t r = 0;
  int32_t d = 1;
  double lerp(double target, double start) const { return target + (start - target) * r / d; }
};

class PictureDrawer {
 public:
  explicit PictureDrawer(Game_Picture& p) : p_(p) {}

  void Draw() {
    if (p_.fadingOut != 0) {
      p_.startX = p_.targetX;
      p_.startY = p_.targetY;
      p_.startZoomX = p_.zoomX;
      p_.startZoomY = p_.zoomY;
      p_.startAngle = p_.angle;
      p_.startCornerX = p_.cornerX;
      p_.startCornerY = p_.cornerY;
    }
    f_.d = std::max(1, p_.moveFrames);
    f_.r = std::clamp(p_.moveFramesLeft, 0, f_.d);
    PictureMapView view = CurrentPictureMapView();
    if (p_.scrollLinked != 0) {
      scrollX_ = view.scrollX / 4;
      scrollY_ = view.scrollY / 4;
    }
    scale_ = gPixelScale;
    angle_ = InterpolateInt(p_.angle, p_.startAngle, f_.r, f_.d) * std::numbers::pi / 1800.0;
    zx_ = f_.lerp(p_.zoomX, p_.startZoomX);
    zy_ = f_.lerp(p_.zoomY, p_.startZoomY);
    if (p_.isStringPicture == 0 && p_.isShapePicture == 0) {
      if (p_.pattern < 1 || static_cast<size_t>(p_.pattern) > p_.cells.size()) return;
    }

    const int32_t filter = PlatformGetDrawFilter();
    if (p_.nearestFilter == 1) PlatformSetDrawFilter(0);
    int32_t a = p_.fadingOut != 0 ? TruncToInt32(static_cast<double>(f_.r) * p_.opacity / f_.d)
                                   : TruncToInt32((p_.startOpacity - p_.opacity) * static_cast<double>(f_.r) / f_.d +
                                                  p_.opacity);
    const int32_t mode = p_.blendMode >= 0 && p_.blendMode <= 4 ? kBlendTable[p_.blendMode] : 0;
    PlatformSetBlendMode(mode, a);
    p_.drawnOpacity = a;
    int32_t tone[3] = {ToneNow(p_.toneRed, p_.startToneRed), ToneNow(p_.toneGreen, p_.startToneGreen),
                       ToneNow(p_.toneBlue, p_.startToneBlue)};
    PlatformSetDrawBrightness(std::min(255, tone[0] + 255), std::min(255, tone[1] + 255),
                              std::min(255, tone[2] + 255));
    DrawOnce();
    if (tone[0] > 0 || tone[1] > 0 || tone[2] > 0 || p_.startToneRed > 0 || p_.startToneGreen > 0 ||
        p_.startToneBlue > 0 || p_.toneRed > 0 || p_.toneGreen > 0 || p_.toneBlue > 0) {
      PlatformSetDrawBrightness(std::max(0, tone[0]), std::max(0, tone[1]), std::max(0, tone[2]));
      PlatformSetBlendMode(2, a);
      DrawOnce();
    }
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    if (p_.nearestFilter == 1) PlatformSetDrawFilter(filter);
  }

 private:
  int32_t ToneNow(int32_t target, int32_t start) const {
    return TruncToInt32((start - target) * static_cast<double>(f_.r) / f_.d + target);
  }

  double X(double x) const { return x - scrollX_; }
  double Y(double y) const { return y - scrollY_; }

  // The box between the start side and the target side, edges truncated.
  Box CurrentBox(double wT, double hT, double wS, double hS) const {
    Box t = SideBox(X(p_.targetX), Y(p_.targetY), p_.anchor, wT, hT);
    Box s = SideBox(X(p_.startX), Y(p_.startY), p_.startAnchor, wS, hS);
    return {double(TruncToInt32(f_.lerp(t.left, s.left))), double(TruncToInt32(f_.lerp(t.top, s.top))),
            double(TruncToInt32(f_.lerp(t.right, s.right))), double(TruncToInt32(f_.lerp(t.bottom, s.bottom)))};
  }

  void DrawOnce() {
    if (p_.isStringPicture != 0) {
      DrawText();
    } else if (p_.isShapePicture != 0) {
      Box b = CurrentBox(p_.divisionsX * p_.zoomX / 100.0, p_.divisionsY * p_.zoomY / 100.0,
                         p_.divisionsX * p_.startZoomX / 100.0, p_.divisionsY * p_.startZoomY / 100.0);
      if (p_.shapeKind >= 0) {
        DrawShape(b);
      } else {
        DrawFrame(b);
      }
    } else {
      DrawImage();
    }
  }

  void DrawText() {
    int32_t w = p_.cellWidth, h = p_.cellHeight;
    Box t = SideBox(X(p_.targetX), Y(p_.targetY), p_.anchor, w * p_.zoomX / 100.0, h * p_.zoomY / 100.0);
    Box s = SideBox(X(p_.startX), Y(p_.startY), p_.startAnchor, p_.previousCellWidth * p_.startZoomX / 100.0,
                    p_.previousCellHeight * p_.startZoomY / 100.0);
    double cx = f_.lerp((t.left + t.right) / 2, (s.left + s.right) / 2);
    double cy = f_.lerp((t.top + t.bottom) / 2, (s.top + s.bottom) / 2);
    double c = std::cos(angle_), sn = std::sin(angle_);
    double wx = c * w * zx_ / 100.0, wy = sn * w * zx_ / 100.0;
    double hx = -sn * h * zy_ / 100.0, hy = c * h * zy_ / 100.0;
    p_.textBlock.originX = static_cast<float>((cx - wx / 2 - hx / 2) * scale_);
    p_.textBlock.originY = static_cast<float>((cy - wy / 2 - hy / 2) * scale_);
    p_.textBlock.Draw(1, angle_, zx_ / 100.0, zy_ / 100.0);
  }

  void DrawShape(const Box& box) {
    const int32_t s = scale_;
    int32_t L = TruncToInt32(box.left) * s, T = TruncToInt32(box.top) * s;
    int32_t R = TruncToInt32(box.right) * s, B = TruncToInt32(box.bottom) * s;
    const uint32_t white = PlatformGetColorCode(255, 255, 255);
    switch (p_.shapeKind) {
      case 0: PlatformDrawBox(L, T, R, B, white, p_.shapeFilled != 0 ? 1 : 0); break;
      case 1: PlatformDrawLine(L, T, R, B, white, p_.shapeFilled); break;
      case 2: PlatformDrawOval((L + R) / 2, (T + B) / 2, std::abs(R - L) / 2, std::abs(B - T) / 2, white, p_.shapeFilled, 1); break;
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
    auto level = [](int32_t digit) { return std::clamp(digit * kGradationDigitStep, 0, 255); };
    int32_t first[3] = {level(digits[0]), level(digits[1]), level(digits[2])};
    int32_t last[3] = {level(digits[3]), level(digits[4]), level(digits[5])};
    const bool across = p_.shapeKind == 4;
    const int32_t n = (across ? std::abs(R - L) : std::abs(B - T)) / s;
    for (int32_t i = 0; i < n; ++i) {
      uint32_t colour = PlatformGetColorCode(first[0] - (first[0] - last[0]) * i / n,
                                             first[1] - (first[1] - last[1]) * i / n,
                                             first[2] - (first[2] - last[2]) * i / n);
      if (across) {
        PlatformDrawBox(L + i * s, T, L + (i + 1) * s, B, colour, 1);
      } else {
        PlatformDrawBox(L, T + i * s, R, T + (i + 1) * s, colour, 1);
      }
    }
    uint32_t lastColour = PlatformGetColorCode(last[0], last[1], last[2]);
    if (across) {
      PlatformDrawBox(L + n * s, T, R, B, lastColour, 1);
    } else {
      PlatformDrawBox(L, T + n * s, R, B, lastColour, 1);
    }
  }

  void DrawFrame(const Box& box) {
    if (p_.cells.size() < 9) return;
    const float s = static_cast<float>(scale_);
    const double L = box.left, T = box.top, R = box.right, B = box.bottom;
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
      const double turn = part.cell == 4 ? p_.angle / 1800.0 * std::numbers::pi : 0.0;
      PlatformDrawImageTiled(float(part.x1) * s, float(part.y1) * s, float(part.x2) * s, float(part.y2) * s, ox, oy,
                             scale_, turn, p_.cells[part.cell], 1);
    }
  }

  void DrawImage() {
    int32_t cell = p_.cells[static_cast<size_t>(p_.pattern - 1)];
    int32_t cut = -1;
    if (p_.cutEnabled == 1) {
      cut = PlatformDeriveImage(p_.cutX, p_.cutY, p_.cutWidth, p_.cutHeight, cell);
      cell = cut;
    }
    const float s = static_cast<float>(scale_);
    if (p_.cornerMode != 0) {
      float x[4], y[4];
      for (size_t i = 0; i < 4; ++i) {
        x[i] = static_cast<float>(X(f_.lerp(p_.cornerX[i], p_.startCornerX[i]))) * s;
        y[i] = static_cast<float>(Y(f_.lerp(p_.cornerY[i], p_.startCornerY[i]))) * s;
      }
      PlatformDrawImageQuadF(x[0], y[0], x[1], y[1], x[3], y[3], x[2], y[2], cell, 1);
    } else {
      const double wT = p_.cellWidth * p_.zoomX / 100.0, hT = p_.cellHeight * p_.zoomY / 100.0;
      const double wS = p_.previousCellWidth * p_.startZoomX / 100.0, hS = p_.previousCellHeight * p_.startZoomY / 100.0;
      if (p_.angle == 0 && p_.startAngle == 0) {
        Box b = CurrentBox(wT, hT, wS, hS);
        PlatformDrawImageStretched(TruncToInt32(b.left) * scale_, TruncToInt32(b.top) * scale_,
                                   TruncToInt32(b.right) * scale_, TruncToInt32(b.bottom) * scale_, cell, 1);
      } else {
        Box t = SideBox(X(p_.targetX), Y(p_.targetY), p_.anchor, wT, hT);
        Box st = SideBox(X(p_.startX), Y(p_.startY), p_.startAnchor, wS, hS);
        double cx = TruncToInt32(f_.lerp((t.left + t.right) / 2, (st.left + st.right) / 2));
        double cy = TruncToInt32(f_.lerp((t.top + t.bottom) / 2, (st.top + st.bottom) / 2));
        PlatformDrawImageRotatedFast(static_cast<float>(cx) * s, static_cast<float>(cy) * s,
                                     static_cast<float>(p_.cellWidth / 2), static_cast<float>(p_.cellHeight / 2),
                                     static_cast<float>(zx_ * 0.01 * s), static_cast<float>(zy_ * 0.01 * s),
                                     static_cast<float>(angle_), cell, 1, 0, 0);
      }
    }
    if (cut != -1) PlatformDeleteHandle(cut);
  }

  Game_Picture& p_;
  Frame f_;
  int32_t scrollX_ = 0;
  int32_t scrollY_ = 0;
  int32_t scale_ = 1;
  double angle_ = 0.0;
  double zx_ = 100.0;
  double zy_ = 100.0;
};

}  // namespace

void DrawPicture(Game_Picture& picture) {
  if (picture.notReady != 0) return;
  if (MaskScreenExists()) {
    if (picture.maskUse == -1 || picture.maskUse == 0) PlatformSetMaskEnabled(0);
    if (picture.maskUse == 1) PlatformSetMaskEnabled(1);
  }
  PictureDrawer(picture).Draw();
}

void DrawPictureLayer(int32_t layer) {
  for (size_t i = 0; i < gPictures.size(); ++i) {
    if (InLayer(gPictures[i].number, layer)) DrawPicture(gPictures[i]);
  }
  if (MaskScreenExists()) PlatformSetMaskEnabled(0);
}

bool PictureUnderPoint(const Game_Picture& picture, int32_t x, int32_t y) {
  return picture.erased == 0 && x >= picture.drawLeft && x < picture.drawRight && y >= picture.drawTop &&
         y < picture.drawBottom;
}
