// The arithmetic that places a picture's box, shared by the full drawing
// state and the early cull so that both give the same bits.
#pragma once

#include <cstdint>

#include "presentation/game_picture.h"

// target + (start - target) x r / d in doubles.
inline double PictureLerp(double target, double start, int32_t r, int32_t d) {
  return target + (start - target) * r / d;
}

// The offset from an anchor point to the centre of a w x h box.
inline void PictureAnchorToCentre(int32_t anchor, double w, double h, double* dx, double* dy) {
  switch (anchor) {
    case 1:
      *dx = 0;
      *dy = 0;
      break;
    case 2:
      *dx = w / 2;
      *dy = -h / 2;
      break;
    case 3:
      *dx = -w / 2;
      *dy = h / 2;
      break;
    case 4:
      *dx = -w / 2;
      *dy = -h / 2;
      break;
    case 5:
      *dx = 0;
      *dy = h / 2;
      break;
    case 6:
      *dx = 0;
      *dy = -h / 2;
      break;
    default:
      *dx = w / 2;
      *dy = h / 2;
      break;
  }
}

// The anchor point's offset from the box's top left corner.
inline void PictureAnchorOffsetOf(int32_t anchor, double w, double h, double* ox, double* oy) {
  double dx = 0.0, dy = 0.0;
  PictureAnchorToCentre(anchor, w, h, &dx, &dy);
  *ox = w / 2 - dx;
  *oy = h / 2 - dy;
}

// A side's box centre from its anchor point (x, y); with `oldPivots` (an
// image under older game data) anchors 5 and 6 turn about a point half a
// box to the right and up.
inline void PictureSideCentre(int32_t x, int32_t y, int32_t anchor, double w, double h, bool oldPivots, double* cx,
                              double* cy) {
  double dx = 0.0, dy = 0.0;
  PictureAnchorToCentre(anchor, w, h, &dx, &dy);
  *cx = x + dx;
  *cy = y + dy;
  if (oldPivots && (anchor == 5 || anchor == 6)) {
    *cx += w / 2;
    *cy -= h / 2;
  }
}

// What a draw does to a picture's move before it reads it, whether the
// picture is then drawn or culled: at least one move frame, and a picture
// fading out stays where its move was going.
inline void PinPictureMove(Game_Picture& p) {
  if (p.moveFrames < 1) p.moveFrames = 1;
  if (p.fadingOut != 0) {
    p.startX = p.targetX;
    p.startY = p.targetY;
    p.startZoomX = p.zoomX;
    p.startZoomY = p.zoomY;
    p.startAngle = p.angle;
    p.startCornerX = p.cornerX;
    p.startCornerY = p.cornerY;
  }
}
