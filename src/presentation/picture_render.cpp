// The first half of drawing a picture: its state for this frame from the
// target/start pairs of the last show or move and the effect counters. It
// never advances time, so it may run any number of times in a frame.
#include "presentation/picture_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/game_data/game_basic_data.h"
#include "presentation/game_picture.h"
#include "presentation/picture_geometry.h"
#include "presentation/picture_kept_cull.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/shell_values.h"

namespace {

// Channel 0 reads bits 16–23, channel 1 bits 8–15, channel 2 bits 0–7. 0x646464 gives 100 in each
// channel, the level that adds no colour.
int32_t Level(int32_t packed, int32_t channel) { return (packed >> (16 - 8 * channel)) & 0xFF; }

// One wrapping round across (or down) for a picture that scrolls with a
// looping map: the coordinates move by the map's size in pixels once they
// leave the bound on the left or the screen on the right.
template <typename Shift>
void WrapAxis(double probe, int32_t screen, int32_t mapCells, int32_t* wrapOffset, Shift shift) {
  // When the map is narrower than the screen, the margin is half the spare width and the bound is
  // its negative. For a 320-pixel map on a 640-pixel screen the bound is -160, so a probe at -200
  // shifts right by 320 to 120. A map wider than the screen gives a bound of 0.
  const int32_t mapPixels = mapCells * gTileSize;
  const int32_t margin = (screen - mapPixels) / 2;
  const int32_t bound = margin >= 0 ? -margin : 0;
  if (probe < bound) {
    shift(mapPixels);
    *wrapOffset += mapPixels;
    // The probe is a copy, so it is updated by hand; the right-side check then sees the shifted
    // value and can move it back.
    probe += mapPixels;
  }
  if (probe > screen) {
    shift(-mapPixels);
    *wrapOffset -= mapPixels;
  }
}

// Holds integer copies of the target and start positions and corners. Pivot can shift these
// without writing to the picture; the string origin is kept here too.
class StateBuilder {
 public:
  StateBuilder(Game_Picture& p, PictureDrawState& s) : p_(p), s_(s) {}

  bool Build(bool draw) {
    PinPictureMove(p_);
    // Negative frames left, meaning no move, clamp to 0 so every blend yields the target.
    s_.r = std::max(0, p_.moveFramesLeft);
    s_.d = p_.moveFrames;
    // The checks run in order, so a string picture stays kString even in corner mode.
    if (p_.isStringPicture != 0) {
      s_.placement = PicturePlacement::kString;
    } else if (p_.isShapePicture != 0) {
      s_.placement = PicturePlacement::kSized;
    } else if (p_.cornerMode != 0) {
      s_.placement = PicturePlacement::kCorners;
    } else {
      s_.placement = PicturePlacement::kImage;
    }
    xT_ = TruncToInt32(p_.targetX);
    xS_ = TruncToInt32(p_.startX);
    yT_ = TruncToInt32(p_.targetY);
    yS_ = TruncToInt32(p_.startY);
    // Only a picture placed by its corners reads them.
    if (s_.placement == PicturePlacement::kCorners) {
      for (size_t i = 0; i < 4; ++i) {
        cxT_[i] = TruncToInt32(p_.cornerX[i]);
        cxS_[i] = TruncToInt32(p_.startCornerX[i]);
        cyT_[i] = TruncToInt32(p_.cornerY[i]);
        cyS_[i] = TruncToInt32(p_.startCornerY[i]);
      }
    }
    // Target and start copies let the effect passes below add to both ends without touching the
    // picture.
    s_.angleT = p_.angle;
    s_.angleS = p_.startAngle;
    s_.opacityT = p_.opacity;
    s_.opacityS = p_.startOpacity;
    s_.zoomXT = p_.zoomX;
    s_.zoomXS = p_.startZoomX;
    s_.zoomYT = p_.zoomY;
    s_.zoomYS = p_.startZoomY;

    PositionOffsets();
    PointZoom();
    ZoomEffects();
    // Extra angle and opacity are added equally to both ends, so they survive the move blend
    // unchanged.
    if (p_.extraAngleOpacityActive != 0) {
      const int32_t ea = EasedInt(p_.extraAngle, p_.startExtraAngle, p_.extraAngleFramesLeft, p_.extraAngleDuration);
      const int32_t eo =
          EasedInt(p_.extraOpacity, p_.startExtraOpacity, p_.extraOpacityFramesLeft, p_.extraOpacityDuration);
      s_.angleT += ea;
      s_.angleS += ea;
      s_.opacityT += eo;
      s_.opacityS += eo;
    }
    // Pivot needs zx, zy and theta, so it comes after them.
    s_.zx = PictureLerp(s_.zoomXT, s_.zoomXS, s_.r, s_.d);
    s_.zy = PictureLerp(s_.zoomYT, s_.zoomYS, s_.r, s_.d);
    s_.theta = InterpolateInt(s_.angleT, s_.angleS, s_.r, s_.d) * kGamePi / 1800.0;
    if (p_.pivotActive != 0) Pivot();
    // A picture counts as unrotated only when both ends share an angle that is a whole number of
    // turns. 3600 with 3600 is unrotated; 0 moving to 3600 is rotated.
    s_.rotated = !(s_.angleT == s_.angleS && s_.angleT % 3600 == 0);

    switch (s_.placement) {
      case PicturePlacement::kString: PlaceString(); break;
      case PicturePlacement::kSized: PlaceSized(); break;
      case PicturePlacement::kCorners: PlaceCorners(); break;
      case PicturePlacement::kImage:
        if (s_.rotated) {
          PlaceRotated();
        } else {
          PlaceUnrotated();
        }
        break;
    }
    // Scrolling comes after placement, and point zoom and offsets after scrolling. KeepResults
    // must see the finished values.
    if (p_.scrollLinked != 0) ScrollWithMap();
    ZoomAndOffset();
    KeepResults();
    // The colour offsets are the drawing's (DrawPictureState works them
    // out once it knows the picture reaches the target).
    return Visible(draw);
  }

 private:
  void PositionOffsets() {
    s_.offX = EasedInt(p_.shiftX, p_.startShiftX, p_.shiftFramesLeft, p_.shiftDuration);
    s_.offY = EasedInt(p_.shiftY, p_.startShiftY, p_.shiftFramesLeft, p_.shiftDuration);
    if (p_.shakeSwingsLeft >= 1) {
      // The shake sign flips with the parity of the swings left. Each swing is a triangle that
      // rises from 0 at counter 0 to full at the period and falls back by twice the period. With
      // shakeX 10 and period 4, counter 2 gives 5, and counter 6 gives 10 − 10×2/4 = 5.
      const int32_t sign = p_.shakeSwingsLeft % 2 != 0 ? 1 : -1;
      const int32_t period = std::max(1, p_.shakePeriod);
      const int32_t c = p_.shakeCounter;
      auto swing = [&](int32_t a) { return c >= period ? a - a * (c - period) / period : a * c / period; };
      s_.offX += sign * swing(p_.shakeX);
      s_.offY += sign * swing(p_.shakeY);
    }
  }

  void PointZoom() {
    // A point zoom resting at 100 leaves pz, pzX and pzY untouched.
    if (p_.pointZoomPercent == 100 && p_.pointZoomPercent == p_.startPointZoomPercent) return;
    // Once the point zoom's frames run out, its target values are used directly.
    if (p_.pointZoomFramesLeft <= 0) {
      s_.pzX = p_.pointZoomCenterX;
      s_.pzY = p_.pointZoomCenterY;
      s_.pz = p_.pointZoomPercent;
      return;
    }
    const int32_t left = p_.pointZoomFramesLeft, duration = p_.pointZoomDuration;
    s_.pzX = EasedInt(p_.pointZoomCenterX, p_.startPointZoomCenterX, left, duration);
    s_.pzY = EasedInt(p_.pointZoomCenterY, p_.startPointZoomCenterY, left, duration);
    s_.pz = EasedInt(p_.pointZoomPercent, p_.startPointZoomPercent, left, duration);
  }

  void ZoomEffects() {
    if (p_.extraZoomActive != 0) {
      const int32_t ezX = EasedInt(p_.extraZoomX, p_.startExtraZoomX, p_.extraZoomFramesLeft, p_.extraZoomDuration);
      const int32_t ezY = EasedInt(p_.extraZoomY, p_.startExtraZoomY, p_.extraZoomFramesLeft, p_.extraZoomDuration);
      // The extra zoom scales the zoom percent: 150 on a zoom of 100 gives 150.
      s_.zoomXT = s_.zoomXT * ezX / 100.0;
      s_.zoomXS = s_.zoomXS * ezX / 100.0;
      s_.zoomYT = s_.zoomYT * ezY / 100.0;
      s_.zoomYS = s_.zoomYS * ezY / 100.0;
    }
    if (p_.zoomPulsePeriod != 0 && p_.zoomPulseCounter >= 0) {
      const int32_t period = p_.zoomPulsePeriod;
      // The pulse is a triangle: t is 0 at counter 0 and peaks at the period. With pulseX 20,
      // period 10 and counter 5, t is 5 and the zoom gains 10.
      const int32_t t = period - std::abs(p_.zoomPulseCounter - period);
      const int32_t addX = p_.zoomPulseX * t / period, addY = p_.zoomPulseY * t / period;
      s_.zoomXT += addX;
      s_.zoomXS += addX;
      s_.zoomYT += addY;
      s_.zoomYS += addY;
    }
  }

  // The pivot offset is scaled by the current zoom and turned by theta, then added to both ends.
  // At theta 0 and zoom 100, a pivotX of 10 moves the picture 10 right.
  void Pivot() {
    const double c = std::cos(s_.theta), sn = std::sin(s_.theta);
    const int32_t px = EasedInt(p_.pivotX, p_.startPivotX, p_.pivotFramesLeft, p_.pivotDuration);
    const int32_t py = EasedInt(p_.pivotY, p_.startPivotY, p_.pivotFramesLeft, p_.pivotDuration);
    const int32_t ox = TruncToInt32((px * s_.zx * c - py * s_.zy * sn) / 100);
    const int32_t oy = TruncToInt32((px * s_.zx * sn + py * s_.zy * c) / 100);
    xT_ += ox;
    xS_ += ox;
    yT_ += oy;
    yS_ += oy;
    // Corner copies were loaded only for kCorners, so only those are shifted.
    if (s_.placement != PicturePlacement::kCorners) return;
    for (size_t i = 0; i < 4; ++i) {
      cxT_[i] += ox;
      cxS_[i] += ox;
      cyT_[i] += oy;
      cyS_[i] += oy;
    }
  }

  // The two sides' box sizes: the target with the target cell size and
  // zoom, the start with the start ones.
  void SideSizes(double* wT, double* hT, double* wS, double* hS) const {
    *wT = p_.cellWidth * s_.zoomXT / 100.0;
    *hT = p_.cellHeight * s_.zoomYT / 100.0;
    *wS = p_.previousCellWidth * s_.zoomXS / 100.0;
    *hS = p_.previousCellHeight * s_.zoomYS / 100.0;
  }

  // Each end's top-left comes from its own anchor and scaled size, with the offsets truncated, and
  // the two are blended. Right and bottom come from the current cell size at the blended zoom.
  void PlaceUnrotated() {
    double wT, hT, wS, hS, ox, oy;
    SideSizes(&wT, &hT, &wS, &hS);
    PictureAnchorOffsetOf(p_.anchor, wT, hT, &ox, &oy);
    const int32_t leftT = xT_ - TruncToInt32(ox), topT = yT_ - TruncToInt32(oy);
    PictureAnchorOffsetOf(p_.startAnchor, wS, hS, &ox, &oy);
    const int32_t leftS = xS_ - TruncToInt32(ox), topS = yS_ - TruncToInt32(oy);
    s_.left = InterpolateInt(leftT, leftS, s_.r, s_.d);
    s_.top = InterpolateInt(topT, topS, s_.r, s_.d);
    s_.right = TruncToInt32(s_.left + p_.cellWidth * s_.zx / 100);
    s_.bottom = TruncToInt32(s_.top + p_.cellHeight * s_.zy / 100);
  }

  // A side's box centre; older game data turns anchors 5 and 6 about a
  // point half a box to the right and up.
  void SideCentre(int32_t x, int32_t y, int32_t anchor, double w, double h, double* cx, double* cy) const {
    const bool oldPivots = s_.placement == PicturePlacement::kImage && gDataVersion < PictureRotationDataVersion;
    PictureSideCentre(x, y, anchor, w, h, oldPivots, cx, cy);
  }

  // Only a centre is placed here. Left, top, right and bottom keep whatever the state held.
  void PlaceRotated() {
    double wT, hT, wS, hS, cxT, cyT, cxS, cyS;
    SideSizes(&wT, &hT, &wS, &hS);
    SideCentre(xT_, yT_, p_.anchor, wT, hT, &cxT, &cyT);
    SideCentre(xS_, yS_, p_.startAnchor, wS, hS, &cxS, &cyS);
    s_.cx = TruncToInt32(PictureLerp(cxT, cxS, s_.r, s_.d));
    s_.cy = TruncToInt32(PictureLerp(cyT, cyS, s_.r, s_.d));
  }

  // Each corner is blended, then the truncated mean is taken. Every corner is turned about the
  // mean by theta, and its distance from the mean is scaled by zx and zy. At theta 0 and zx 200, a
  // corner at x 110 with mean 100 moves to 120.
  void PlaceCorners() {
    int32_t x[4], y[4];
    int32_t sumX = 0, sumY = 0;
    for (size_t i = 0; i < 4; ++i) {
      x[i] = InterpolateInt(cxT_[i], cxS_[i], s_.r, s_.d);
      y[i] = InterpolateInt(cyT_[i], cyS_[i], s_.r, s_.d);
      sumX += x[i];
      sumY += y[i];
    }
    const int32_t cx = sumX / 4, cy = sumY / 4;
    const double c = std::cos(s_.theta), sn = std::sin(s_.theta);
    for (size_t i = 0; i < 4; ++i) {
      const int32_t tx = TruncToInt32(cx + (x[i] - cx) * c - (y[i] - cy) * sn);
      const int32_t ty = TruncToInt32(cy + (x[i] - cx) * sn + (y[i] - cy) * c);
      s_.x[i] = TruncToInt32((tx - cx) * s_.zx / 100 + cx);
      s_.y[i] = TruncToInt32((ty - cy) * s_.zy / 100 + cy);
    }
  }

  void PlaceSized() {
    // A shape's size is its divisions scaled by zoom, blended as doubles.
    const double wT = p_.divisionsX * s_.zoomXT / 100.0, hT = p_.divisionsY * s_.zoomYT / 100.0;
    const double wS = p_.divisionsX * s_.zoomXS / 100.0, hS = p_.divisionsY * s_.zoomYS / 100.0;
    double ox, oy;
    PictureAnchorOffsetOf(p_.anchor, wT, hT, &ox, &oy);
    const double leftT = xT_ - ox, topT = yT_ - oy;
    PictureAnchorOffsetOf(p_.startAnchor, wS, hS, &ox, &oy);
    const double leftS = xS_ - ox, topS = yS_ - oy;
    s_.left = TruncToInt32(PictureLerp(leftT, leftS, s_.r, s_.d));
    s_.top = TruncToInt32(PictureLerp(topT, topS, s_.r, s_.d));
    s_.right = TruncToInt32(PictureLerp(leftT + wT, leftS + wS, s_.r, s_.d));
    s_.bottom = TruncToInt32(PictureLerp(topT + hT, topS + hS, s_.r, s_.d));
    auto rightHand = [](int32_t a) { return a == 3 || a == 4; };
    auto lower = [](int32_t a) { return a == 2 || a == 4 || a == 6; };
    // When both ends use a right-hand anchor, the right edge is the blended anchor x itself.
    // Likewise, the bottom edge for two lower anchors.
    if (rightHand(p_.anchor) && rightHand(p_.startAnchor)) s_.right = InterpolateInt(xT_, xS_, s_.r, s_.d);
    if (lower(p_.anchor) && lower(p_.startAnchor)) s_.bottom = InterpolateInt(yT_, yS_, s_.r, s_.d);
    // A negative shapeKind has its edges swapped so left ≤ right and top ≤ bottom.
    if (p_.shapeKind < 0) {
      if (s_.left > s_.right) std::swap(s_.left, s_.right);
      if (s_.top > s_.bottom) std::swap(s_.top, s_.bottom);
    }
  }

  void PlaceString() {
    const double c = std::cos(s_.theta), sn = std::sin(s_.theta);
    auto origin = [&](int32_t x, int32_t y, int32_t anchor, int32_t cw, int32_t ch, double zx, double zy, double* ox,
                      double* oy) {
      const double w = cw * zx / 100.0, h = ch * zy / 100.0;
      double cx, cy;
      SideCentre(x, y, anchor, w, h, &cx, &cy);
      *ox = cx - c * w / 2 + sn * h / 2;
      *oy = cy - sn * w / 2 - c * h / 2;
    };
    double oxT, oyT, oxS, oyS;
    origin(xT_, yT_, p_.anchor, p_.cellWidth, p_.cellHeight, s_.zoomXT, s_.zoomYT, &oxT, &oyT);
    origin(xS_, yS_, p_.startAnchor, p_.previousCellWidth, p_.previousCellHeight, s_.zoomXS, s_.zoomYS, &oxS, &oyS);
    // The text origin is in scaled pixels, so it is multiplied by gPixelScale here. Its later
    // scroll, point-zoom centre and offset are scaled to match.
    originX_ = PictureLerp(oxT, oxS, s_.r, s_.d) * gPixelScale;
    originY_ = PictureLerp(oyT, oyS, s_.r, s_.d) * gPixelScale;
  }

  void ScrollWithMap() {
    // The effect offsets are rebuilt from this frame's wrapping only. GetPictureParameter adds
    // them back to report positions.
    p_.effectOffsetX = 0;
    p_.effectOffsetY = 0;
    const PictureMapView view = CurrentPictureMapView();
    const int32_t sx = view.scrollX / 4, sy = view.scrollY / 4;
    const int32_t scale = gPixelScale;
    switch (s_.placement) {
      case PicturePlacement::kString: {
        originX_ -= (view.scrollX * scale) / 4;
        originY_ -= (view.scrollY * scale) / 4;
        // Two rounds per axis let a probe that one shift moved past the other bound be corrected
        // again.
        for (int32_t round = 0; round < 2; ++round) {
          if (view.loopsX != 0)
            WrapAxis(originX_, gScreenWidth, view.width, &p_.effectOffsetX, [&](int32_t m) { originX_ += m * scale; });
          if (view.loopsY != 0)
            WrapAxis(originY_, gScreenHeight, view.height, &p_.effectOffsetY,
                     [&](int32_t m) { originY_ += m * scale; });
        }
        break;
      }
      case PicturePlacement::kCorners:
        for (size_t i = 0; i < 4; ++i) {
          // Corners are only scrolled here. Their wrapping runs after the zoom in ZoomAndOffset,
          // probing the mean corner.
          s_.x[i] -= sx;
          s_.y[i] -= sy;
        }
        break;
      default: {
        const bool centre = s_.placement == PicturePlacement::kImage && s_.rotated;
        // A rotated image has only a centre, so its second slot is null and shiftAll skips it.
        // Otherwise the left or top edge is the probe and both edges move together.
        int32_t* xs[2] = {centre ? &s_.cx : &s_.left, centre ? nullptr : &s_.right};
        int32_t* ys[2] = {centre ? &s_.cy : &s_.top, centre ? nullptr : &s_.bottom};
        auto shiftAll = [](int32_t* const* v, int32_t m) {
          for (size_t i = 0; i < 2; ++i)
            if (v[i] != nullptr) *v[i] += m;
        };
        shiftAll(xs, -sx);
        shiftAll(ys, -sy);
        for (int32_t round = 0; round < 2; ++round) {
          if (view.loopsX != 0)
            WrapAxis(*xs[0], gScreenWidth, view.width, &p_.effectOffsetX, [&](int32_t m) { shiftAll(xs, m); });
          if (view.loopsY != 0)
            WrapAxis(*ys[0], gScreenHeight, view.height, &p_.effectOffsetY, [&](int32_t m) { shiftAll(ys, m); });
        }
        break;
      }
    }
  }

  // At 100% the point zoom adds nothing; the sum is the same without the
  // division.
  int32_t ZoomX(int32_t v) const {
    if (s_.pz == 100) return v + s_.offX;
    // With pz 200, pzX 100 and v 150, the result is 150 + 50×100/100 = 200, plus the offset.
    return TruncToInt32(v + ((v - s_.pzX) * (s_.pz - 100)) / 100 + s_.offX);
  }
  int32_t ZoomY(int32_t v) const {
    if (s_.pz == 100) return v + s_.offY;
    return TruncToInt32(v + ((v - s_.pzY) * (s_.pz - 100)) / 100 + s_.offY);
  }

  void ZoomAndOffset() {
    const int32_t scale = gPixelScale;
    switch (s_.placement) {
      case PicturePlacement::kString:
        originX_ = originX_ + (originX_ - s_.pzX * scale) * (s_.pz - 100) / 100 + scale * s_.offX;
        originY_ = originY_ + (originY_ - s_.pzY * scale) * (s_.pz - 100) / 100 + scale * s_.offY;
        // The finished origin is handed to the text block as floats.
        p_.textBlock.originX = static_cast<float>(originX_);
        p_.textBlock.originY = static_cast<float>(originY_);
        break;
      case PicturePlacement::kCorners: {
        for (size_t i = 0; i < 4; ++i) {
          s_.x[i] = ZoomX(s_.x[i]);
          s_.y[i] = ZoomY(s_.y[i]);
        }
        // Only scroll-linked corner pictures wrap.
        if (p_.scrollLinked == 0) break;
        const PictureMapView view = CurrentPictureMapView();
        auto mean = [](const std::array<int32_t, 4>& v) { return (v[0] + v[1] + v[2] + v[3]) / 4; };
        for (int32_t round = 0; round < 2; ++round) {
          if (view.loopsX != 0)
            WrapAxis(mean(s_.x), gScreenWidth, view.width, &p_.effectOffsetX, [&](int32_t m) {
              for (int32_t& v : s_.x) v += m;
            });
          if (view.loopsY != 0)
            WrapAxis(mean(s_.y), gScreenHeight, view.height, &p_.effectOffsetY, [&](int32_t m) {
              for (int32_t& v : s_.y) v += m;
            });
        }
        break;
      }
      default:
        if (s_.placement == PicturePlacement::kImage && s_.rotated) {
          s_.cx = ZoomX(s_.cx);
          s_.cy = ZoomY(s_.cy);
        } else {
          s_.left = ZoomX(s_.left);
          s_.right = ZoomX(s_.right);
          s_.top = ZoomY(s_.top);
          s_.bottom = ZoomY(s_.bottom);
        }
        break;
    }
  }

  // These stored boxes and corners are what MouseOver reads.
  void KeepResults() {
    switch (s_.placement) {
      case PicturePlacement::kCorners:
        for (size_t i = 0; i < 4; ++i) p_.drawCornerY[i] = s_.y[i];
        // X is stored in corner order 0, 2, 1, 3, and Y in order 0 to 3.
        p_.drawCornerX = {double(s_.x[0]), double(s_.x[2]), double(s_.x[1]), double(s_.x[3])};
        break;
      case PicturePlacement::kSized: StoreBox(s_.left, s_.top, s_.right, s_.bottom); break;
      case PicturePlacement::kImage:
        if (!s_.rotated) {
          StoreBox(s_.left, s_.top, s_.right, s_.bottom);
          break;
        }
        [[fallthrough]];
      case PicturePlacement::kString: {
        double wT, hT, wS, hS, ox, oy;
        SideSizes(&wT, &hT, &wS, &hS);
        PictureAnchorOffsetOf(p_.anchor, wT, hT, &ox, &oy);
        const double leftT = xT_ - ox, topT = yT_ - oy;
        PictureAnchorOffsetOf(p_.startAnchor, wS, hS, &ox, &oy);
        // Rotated images and strings store their unrotated box, blended from the anchors plus the
        // shift offset. MouseOver turns this box itself.
        const double left = PictureLerp(leftT, xS_ - ox, s_.r, s_.d) + s_.offX;
        const double top = PictureLerp(topT, yS_ - oy, s_.r, s_.d) + s_.offY;
        StoreBox(left, top, left + p_.cellWidth * s_.zx / 100, top + p_.cellHeight * s_.zy / 100);
        break;
      }
    }
  }

  void StoreBox(double l, double t, double r, double b) {
    p_.drawLeft = l;
    p_.drawTop = t;
    p_.drawRight = r;
    p_.drawBottom = b;
  }

  bool Visible(bool draw) {
    if (s_.placement == PicturePlacement::kImage || s_.placement == PicturePlacement::kCorners) {
      // The animation pattern is used while animation steps are set. A pattern at or past the cell
      // count is clamped to the count, so with no cells the pattern is 0 and the picture is not
      // drawn.
      int32_t pattern = p_.animStepFrames > 0 ? p_.animPattern : p_.pattern;
      if (static_cast<uint32_t>(pattern) >= p_.cells.size()) pattern = static_cast<int32_t>(p_.cells.size());
      if (pattern <= 0) return false;
      s_.pattern = pattern;
    }
    // A picture whose blended opacity is zero or less is not drawn.
    if (InterpolateInt(s_.opacityT, s_.opacityS, s_.r, s_.d) <= 0) return false;
    const bool centre = s_.placement == PicturePlacement::kImage && s_.rotated;
    if (gSoftModeFlag == 1) {
      // In soft mode, all edges and centres are clamped to ±20000 across and ±16000 down.
      for (int32_t* v : {&s_.left, &s_.right, &s_.cx}) *v = std::clamp(*v, -20000, 20000);
      for (int32_t* v : {&s_.top, &s_.bottom, &s_.cy}) *v = std::clamp(*v, -16000, 16000);
    }
    // Only unrotated images are culled here. A box wholly right of or below the screen, left of 0,
    // or more than 10 above the top is dropped.
    if (s_.placement == PicturePlacement::kImage && !centre) {
      const int32_t scale = std::max(1, gPixelScale);
      if (std::min(s_.left, s_.right) > gScreenWidth / scale || std::min(s_.top, s_.bottom) > gScreenHeight / scale ||
          std::max(s_.left, s_.right) < 0 || std::max(s_.top, s_.bottom) < -10)
        return false;
    }
    // With draw false every result is still stored, but the state reports not visible. MouseOver
    // relies on this.
    return draw;
  }

  Game_Picture& p_;
  PictureDrawState& s_;
  int32_t xT_ = 0, xS_ = 0, yT_ = 0, yS_ = 0;
  // Filled only for kCorners.
  std::array<int32_t, 4> cxT_{}, cxS_{}, cyT_{}, cyS_{};
  double originX_ = 0.0, originY_ = 0.0;
};

}  // namespace

// Each channel sums flash, pulse, tone and blink, with a level of 100 adding nothing; each term is
// truncated before being added. A flash at level 200 with 5 of 10 frames left adds 100 × 2.55 × 2
// × 0.5 = 255.
void PictureEffectColour(const Game_Picture& p, int32_t* r, int32_t* g, int32_t* b) {
  int32_t eff[3] = {0, 0, 0};
  for (int32_t c = 0; c < 3; ++c) {
    if (p.flashFramesLeft >= 1) {
      eff[c] =
          TruncToInt32((Level(p.flashColor, c) - 100) * 2.55 * 2 * p.flashFramesLeft / std::max(1, p.flashDuration));
    }
    // A pulse of duration 1 has no half period and adds nothing.
    const int32_t half = p.pulseDuration / 2;
    if (p.pulseFramesLeft >= 1 && half != 0) {
      // The pulse factor peaks at half the duration and takes 2.55 without the doubling.
      const double f = static_cast<double>(half - std::abs(p.pulseFramesLeft - half)) / half;
      eff[c] = TruncToInt32((Level(p.pulseColor, c) - 100) * 2.55 * f + eff[c]);
    }
    int32_t tone = Level(p.toneColor, c);
    if (p.toneFramesLeft >= 1) {
      const int32_t start = Level(p.startToneColor, c);
      // The tone blends from the start tone toward the target by the frames left.
      tone = tone - (tone - start) * p.toneFramesLeft / std::max(1, p.toneDuration);
    }
    eff[c] = TruncToInt32((tone - 100) * 2.55 * 2 + eff[c]);
    if (p.blinkPeriod >= 1 && (p.blinkMode == 0 || p.blinkMode == 1)) {
      const double period = p.blinkPeriod;
      // Blink mode 0 is a V over twice the period. Mode 1 falls linearly from full at counter 0.
      const double f =
          p.blinkMode == 0 ? std::abs(p.blinkCounter - period) / period : (period - p.blinkCounter) / period;
      eff[c] = TruncToInt32((Level(p.blinkColor, c) - 100) * 2.55 * 2 * f + eff[c]);
    }
  }
  *r = eff[0];
  *g = eff[1];
  *b = eff[2];
}

bool ComputePictureDrawState(Game_Picture& p, PictureDrawState& s, bool draw) { return StateBuilder(p, s).Build(draw); }

namespace {

// Kept out of Render so that a picture culled early does not pay for the
// state's room.
[[gnu::noinline]] void RenderInFull(Game_Picture& p, bool draw) {
  PictureDrawState state;
  // A state that is not visible skips drawing.
  if (!ComputePictureDrawState(p, state, draw)) return;
  DrawPictureState(p, state);
}

}  // namespace

void Game_Picture::Render(uint8_t draw) {
  if (erased != 0 || notReady != 0) return;
  // Early culling applies only when drawing. A non-drawing call still computes the state, so the
  // draw box stays current.
  if (draw != 0 && CullPictureEarly(*this)) return;
  RenderInFull(*this, draw != 0);
}
