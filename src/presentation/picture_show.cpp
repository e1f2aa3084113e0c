// Showing a picture: from an image file (with a cut rectangle), the screen
// capture, a shape or a window frame, at one position or at four corners,
// starting a transition from what the picture shows now.
#include <algorithm>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/text/text_utils.h"
#include "platform/movies/movies.h"
#include "platform/render/graphics.h"
#include "presentation/game_picture.h"
#include "presentation/picture_detail.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_messages.h"
#include "presentation/picture_shell.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/shell_values.h"
#include "state/system_variables.h"

namespace {

// Only the first head.size() characters are compared, so a text shorter than head compares unequal
// and gives false.
bool StartsWith(const std::string& text, std::string_view head) { return text.compare(0, head.size(), head) == 0; }

// "<CUT/X" x1 "-" x2 "/Y" y1 "-" y2 ">" file: the four numbers and the file.
bool ParseCut(const std::string& name, int32_t* x1, int32_t* x2, int32_t* y1, int32_t* y2, std::string* file) {
  // Fourteen characters is the shortest name let through; "<CUT/X" takes the first six. Example:
  // "<CUT/X10-50/Y0-40>pic.png" gives x1 10, x2 50, y1 0, y2 40 and file "pic.png".
  if (!StartsWith(name, "<CUT/X") || name.size() <= 13) return false;
  size_t p = 6;
  *x1 = LeadingDecimalInteger(std::string_view(name).substr(p));
  // The search starts one past x1's first character, so a minus sign opening x1 is not taken for
  // the separator.
  size_t dash = name.find('-', p + 1);
  size_t slash = name.find("/Y", p);
  size_t close = name.find('>', p);
  // On this refusal *x1 has already been written; the other outputs keep what the caller passed.
  if (dash == std::string::npos || slash == std::string::npos || close == std::string::npos) return false;
  *x2 = LeadingDecimalInteger(std::string_view(name).substr(dash + 1));
  *y1 = LeadingDecimalInteger(std::string_view(name).substr(slash + 2));
  // Starting at slash + 3 skips "/Y" and y1's first character. With no later dash, y2 is 0.
  size_t dash2 = name.find('-', slash + 3);
  *y2 = dash2 == std::string::npos ? 0 : LeadingDecimalInteger(std::string_view(name).substr(dash2 + 1));
  *file = name.substr(close + 1);
  return true;
}

// Every report in this file goes through here, with 1 as the first argument to ReportError.
void Report(std::string_view first, std::string_view second, std::string_view third) {
  ReportError(1, first, second, third);
}

struct MapScroll {
  int32_t x = 0;
  int32_t y = 0;
};
// Integer division truncates toward zero, so a scroll of 37 gives 9 and -37 gives -9.
MapScroll ScrollInPixels() {
  PictureMapView view = CurrentPictureMapView();
  return {view.scrollX / 4, view.scrollY / 4};
}

// The scroll link and relative rule for one point (updates scrollLinked
// only when `last` is set, so four corners see the same state).
void PlacePoint(Game_Picture& p, int32_t flags, uint8_t relative, int32_t* x, int32_t* y, bool last) {
  MapScroll scroll = ScrollInPixels();
  // A linked point gains the scroll once. A relative point of a picture that is already linked
  // does not gain it again.
  if ((flags & PictureScrollLinkFlag) != 0) {
    if (!(relative != 0 && p.scrollLinked == 1)) {
      *x += scroll.x;
      *y += scroll.y;
    }
    // In a four-corner show only the fourth call changes the link state, so all four corners are
    // placed against the old state.
    if (last) p.scrollLinked = 1;
  } else if (p.scrollLinked == 1) {
    if (relative != 0) {
      *x -= scroll.x;
      *y -= scroll.y;
    }
    if (last) p.scrollLinked = 0;
  }
}

}  // namespace

namespace picture_detail {

// The division limits of a show; false (reported, the picture erased) when
// the show is refused. Divisions below 1 become 1.
bool CheckDivisions(Game_Picture& p, int32_t* divX, int32_t* divY) {
  // Divisions below 1 are reported only in test play, but they are always raised to 1 before the
  // limits are checked.
  if (*divX < 1 || *divY < 1) {
    if (PictureTestPlay()) {
      Report(FormatText(GetMessageText(kPictureZeroDivisions), {p.number, *divX, *divY}),
             GetMessageText(kPictureDelayNote), ErrorLocationText());
    }
    *divX = std::max(*divX, 1);
    *divY = std::max(*divY, 1);
  }
  // The product is taken in 64 bits, so that a divisions pair such as 100000 × 100000 cannot
  // overflow before it is compared.
  int64_t cells = int64_t{*divX} * *divY;
  if (cells >= PictureCellLimit) {
    Report(FormatText(GetMessageText(kPictureTooManyCells), {p.number, *divX, *divY}),
           GetMessageText(kPictureTooManyCellsNote), ErrorLocationText());
    p.erased = 1;
    return false;
  }
  // The new cells are counted together with the image handles already in use. The show is refused
  // when the total would reach the handle limit.
  if (cells + PlatformGetImageHandleCount() >= GraphHandleLimit) {
    Report(GetMessageText(kPictureTooManySprites), ErrorLocationText(), "");
    p.erased = 1;
    return false;
  }
  return true;
}

// Releases the name shown so far when another name is shown.
void RegisterName(Game_Picture& p, const std::string& name) {
  // The old name is recorded as released, together with the picture that owned it, only when the
  // name changes. Showing the same name again releases nothing.
  if (name != p.fileName) {
    if (!p.registeredName.empty()) {
      gPictureImageReleased[p.registeredName] = 1;
      gPictureImageOwner[p.registeredName] = p.number;
    }
    // Leaving corner mode turns the four corners, interpolated if a move is under way, into start
    // corners and a centre. Example: corner x of 0, 100, 0 and 100 give targetX = startX = 50.
    if (p.cornerMode != 0) {
      p.cornerMode = 0;
      bool moving = p.moveFramesLeft >= 1;
      double sumX = 0.0, sumY = 0.0;
      for (size_t i = 0; i < 4; ++i) {
        double cx = moving ? TruncToInt32(Interpolate(p.cornerX[i], p.startCornerX[i], p.moveFramesLeft, p.moveFrames))
                           : p.cornerX[i];
        double cy = moving ? TruncToInt32(Interpolate(p.cornerY[i], p.startCornerY[i], p.moveFramesLeft, p.moveFrames))
                           : p.cornerY[i];
        p.startCornerX[i] = cx;
        p.startCornerY[i] = cy;
        sumX += cx;
        sumY += cy;
      }
      p.targetX = p.startX = sumX / 4.0;
      p.targetY = p.startY = sumY / 4.0;
    }
  }
  p.fileName = name;
  p.registeredName = name;
  // The name being shown is taken out of the released map, so it no longer counts as released.
  gPictureImageReleased.erase(name);
}

// Every start value becomes what the picture shows now (step of each show).
void TakeStartValues(Game_Picture& p, bool corners) {
  // The move loses this frame's speed. Example: 10 frames left at speed 1 leaves 9. Any negative
  // result becomes -1.
  int32_t r = p.moveFramesLeft - gFrameSpeed;
  if (r < 0) r = -1;
  p.moveFramesLeft = r;
  // With no frames left, every start value equals its target. While a move is still running, the
  // starts become the values shown now, and pattern, opacity and blend keep their old starts.
  if (r < 1) {
    p.startX = p.targetX;
    p.startY = p.targetY;
    p.startPattern = p.pattern;
    p.startOpacity = p.opacity;
    p.startBlendMode = p.blendMode;
    p.startZoomX = p.zoomX;
    p.startZoomY = p.zoomY;
    p.startAngle = p.angle;
    p.startToneRed = p.toneRed;
    p.startToneGreen = p.toneGreen;
    p.startToneBlue = p.toneBlue;
    if (corners) {
      p.startCornerX = p.cornerX;
      p.startCornerY = p.cornerY;
    }
  } else {
    int32_t t = p.moveFrames;
    p.startX = TruncToInt32(Interpolate(p.targetX, p.startX, r, t));
    p.startY = TruncToInt32(Interpolate(p.targetY, p.startY, r, t));
    if (corners) {
      for (size_t i = 0; i < 4; ++i) {
        p.startCornerX[i] = TruncToInt32(Interpolate(p.cornerX[i], p.startCornerX[i], r, t));
        p.startCornerY[i] = TruncToInt32(Interpolate(p.cornerY[i], p.startCornerY[i], r, t));
      }
    }
    p.startZoomX = Interpolate(p.zoomX, p.startZoomX, r, t);
    p.startZoomY = Interpolate(p.zoomY, p.startZoomY, r, t);
    p.startAngle = TruncToInt32(Interpolate(p.angle, p.startAngle, r, t));
    p.startToneRed = InterpolateInt(p.toneRed, p.startToneRed, r, t);
    p.startToneGreen = InterpolateInt(p.toneGreen, p.startToneGreen, r, t);
    p.startToneBlue = InterpolateInt(p.toneBlue, p.startToneBlue, r, t);
  }
  p.startAnchor = p.anchor;
}

// A picture with nothing shown before starts from opacity 0 with every other property at its
// target, so it fades in where it is put.
void TakeFadeInStart(Game_Picture& p, int32_t colour) {
  p.startPattern = p.pattern;
  p.startAngle = p.angle;
  p.startOpacity = 0;
  p.startBlendMode = p.blendMode;
  p.startZoomX = p.zoomX;
  p.startZoomY = p.zoomY;
  p.startAnchor = p.anchor;
  // The tone start is taken only when the colour does not carry the no-tone bit. Otherwise it
  // keeps its old value.
  if ((colour & PictureNoToneBit) == 0) {
    p.startToneRed = p.toneRed;
    p.startToneGreen = p.toneGreen;
    p.startToneBlue = p.toneBlue;
  }
}

// The properties a show or move sets unless given the keep value.
void SetProperties(Game_Picture& p, int32_t pattern, int32_t opacity, int32_t zoomX, int32_t zoomY, int32_t angle,
                   int32_t blend, int32_t colour, bool zoomsTogether) {
  if (pattern != PictureKeepValue) p.pattern = pattern;
  if (opacity != PictureKeepValue) p.opacity = opacity;
  // When the zooms are set together, both must be given; if either one is the keep value, neither
  // zoom changes.
  if (zoomsTogether) {
    if (zoomX != PictureKeepValue && zoomY != PictureKeepValue) {
      p.zoomX = zoomX;
      p.zoomY = zoomY;
    }
  } else {
    if (zoomX != PictureKeepValue) p.zoomX = zoomX;
    if (zoomY != PictureKeepValue) p.zoomY = zoomY;
  }
  if (angle != PictureKeepValue) p.angle = angle;
  if (blend != PictureKeepBlend) p.blendMode = blend;
  if ((colour & PictureNoToneBit) == 0) {
    PictureTone tone = ToneFromColor(colour);
    p.toneRed = tone.red;
    p.toneGreen = tone.green;
    p.toneBlue = tone.blue;
  }
}

// The pattern check before a new transition time: false (reported) when the
// pattern is beyond the cells.
bool PatternFits(const Game_Picture& p) {
  size_t n = p.cells.size();
  // An empty cell list, or a pattern of 0 or less, always passes. Example: 4 cells with pattern 5
  // is reported.
  if (n >= 1 && p.pattern > 0 && static_cast<size_t>(p.pattern) > n) {
    Report(FormatText(GetMessageText(kPicturePatternTooLarge), {p.number, p.pattern, static_cast<int32_t>(n)}),
           GetMessageText(kPicturePatternNote), ErrorLocationText());
    return false;
  }
  return true;
}

// A single point is always the last one, so the link state is updated at once.
void PlaceWithScroll(Game_Picture& p, int32_t flags, uint8_t relative, int32_t* x, int32_t* y) {
  PlacePoint(p, flags, relative, x, y, true);
}

}  // namespace picture_detail

using namespace picture_detail;

namespace {

// Reads a shape tag into the picture; false (reported, erased) for a tag
// that names no shape.
bool ReadShape(Game_Picture& p, const std::string& name) {
  // "FRAME" may appear anywhere in the tag. Only the square, circle and triangle switch to an
  // outline; the line and the gradients ignore it.
  bool frame = name.find("FRAME") != std::string::npos;
  if (StartsWith(name, "<SQUARE>")) {
    p.shapeKind = 0;
    if (frame) p.shapeFilled = 0;
  } else if (StartsWith(name, "<LINE>")) {
    p.shapeKind = 1;
  } else if (StartsWith(name, "<CIRCLE>")) {
    p.shapeKind = 2;
    if (frame) p.shapeFilled = 0;
  } else if (StartsWith(name, "<TRI-")) {
    p.shapeKind = 3;
    std::string_view rest = std::string_view(name).substr(5);
    if (rest.starts_with("DOWN>")) {
      p.shapeParameter = 1;
    } else if (rest.starts_with("LEFT>")) {
      p.shapeParameter = 2;
    } else if (rest.starts_with("RIGHT>")) {
      p.shapeParameter = 3;
    } else if (rest.starts_with("UP>")) {
      p.shapeParameter = 4;
    } else {
      // An unknown direction is reported, but the triangle is kept with its previous parameter and
      // the read succeeds.
      Report(GetMessageText(kPictureTriangleDirection), name, ErrorLocationText());
    }
    if (frame) p.shapeFilled = 0;
  } else if ((StartsWith(name, "<GRADX-") || StartsWith(name, "<GRADY-")) && name.size() == 15) {
    p.shapeKind = name[5] == 'X' ? 4 : 5;
    p.shapeParameter = LeadingDecimalInteger(name.substr(7, 3) + name.substr(11, 3));
  } else {
    Report(GetMessageText(kPictureNoShape) + name, GetMessageText(kPictureShapeList), ErrorLocationText());
    p.erased = 1;
    return false;
  }
  return true;
}

// The file road of a show: cut rectangle, screen capture, the image.
bool LoadShownImage(Game_Picture& p, int32_t divX, int32_t divY, std::string* name) {
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::string file;
  // The cut rectangle is stored as an origin and a size, and the name becomes the part after the
  // tag. A plain file name after the tag is loaded at once, and a failure erases the picture.
  if (ParseCut(*name, &x1, &x2, &y1, &y2, &file)) {
    p.cutX = x1;
    p.cutWidth = x2 - x1;
    p.cutY = y1;
    p.cutHeight = y2 - y1;
    p.cutEnabled = 1;
    *name = file;
    if (!StartsWith(*name, "<") && !p.LoadImage(divX, divY, *name)) {
      p.erased = 1;
      return false;
    }
  }
  // When the screenshot is taken with result 1, the cached file is reloaded, so the load below
  // reads the new capture.
  if (StartsWith(*name, "<SCREENSHOT>")) {
    p.captureKind = 2;
    gGameSystem.retakeScreenshot = 1;
    if (gGameSystem.TakeScreenshot(2) == 1) ReloadPictureImageFile(*name);
  }
  if (!p.LoadImage(divX, divY, *name)) {
    p.erased = 1;
    return false;
  }
  // The cut is clamped to the loaded cell, and the cell shrinks to the cut. Example: a 64-wide
  // cell cut from x 10 with width 100 gives a cut width of 54 and a cell width of 54.
  if (p.cutEnabled != 0) {
    p.cutX = std::min(p.cutX, p.cellWidth - 1);
    p.cutY = std::min(p.cutY, p.cellHeight - 1);
    p.cutWidth = std::min(p.cutWidth, std::max(p.cellWidth - p.cutX, 1));
    p.cutHeight = std::min(p.cutHeight, std::max(p.cellHeight - p.cutY, 1));
    p.cellWidth = std::min(p.cutWidth, p.cellWidth);
    p.cellHeight = std::min(p.cutHeight, p.cellHeight);
  }
  return true;
}

// Every show of a movie starts it from the beginning.
void RestartMovie(Game_Picture& p) {
  // The movie is sought to 0 and played again only when the first play call does not return -1.
  if (PlatformPlayMovie(p.image, 1, 0) != -1) {
    PlatformSeekMovie(p.image, 0);
    PlatformPlayMovie(p.image, 1, 0);
  }
}

void FreshShowState(Game_Picture& p) {
  p.fadingOut = 0;
  p.erased = 0;
  p.notReady = 0;
  p.isStringPicture = 0;
  p.shapeFilled = 1;
  p.captureKind = -1;
  p.cutEnabled = 0;
  // The nearest-filter switch is read again from a game system variable on every show.
  p.nearestFilter = GetSystemVariable(gGameVariables, 123);
}

}  // namespace

void Game_Picture::Show(int32_t divX, int32_t divY, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                        int32_t flags, int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t anchor,
                        int32_t colour, int32_t delay, uint8_t relative, int32_t kind, std::string name) {
  // A delayed show only queues its arguments, with relative stored as 0 or 1. The picture itself
  // is left untouched until the queued command runs.
  if (delay >= 1) {
    QueueCommand(
        delay, kind,
        {divX, divY, x, y, pattern, opacity, flags, time, zoomX, zoomY, angle, anchor, colour, relative != 0 ? 1 : 0},
        std::move(name), 0);
    return;
  }
  FreshShowState(*this);
  isShapePicture = kind == 4 ? 1 : 0;
  ReleaseEffectScreen();
  // Only image shows (kind 0) check their divisions. A shape loads any image with 3 × 3 divisions
  // and stores the divisions unchecked.
  if (kind == 0 && !CheckDivisions(*this, &divX, &divY)) return;
  int32_t px = x, py = y;
  PlaceWithScroll(*this, flags, relative, &px, &py);
  // The low four bits of the flags give the blend mode, and bit 9 gives altDraw.
  int32_t blend = flags & 15;
  altDraw = (flags >> 9) & 1;
  // The image shown before this load is kept. A 0 here later marks a first show, which fades in
  // and skips the anchor conversion.
  previousImage = image;
  if (kind == 4) {
    cornerMode = 0;
    if (StartsWith(name, "<")) {
      if (!ReadShape(*this, name)) return;
    } else if (!LoadImage(3, 3, name)) {
      erased = 1;
      return;
    }
    divisionsX = divX;
    divisionsY = divY;
  } else if (!LoadShownImage(*this, divX, divY, &name)) {
    return;
  }
  RestartMovie(*this);
  RegisterName(*this, name);
  // This comes after RegisterName, which can end corner mode, so the start values follow the mode
  // the picture is in after the name change.
  TakeStartValues(*this, cornerMode != 0);
  SetTargetPlace(px, py, relative);
  if (cornerMode == 0 && previousImage != 0 && anchor != startAnchor) {
    // The start is expressed in the new anchor, so the picture stays where
    // it stands when its anchor changes.
    PictureAnchorOffset before = AnchorOffset(startAnchor, cellWidth, cellHeight);
    PictureAnchorOffset after = AnchorOffset(anchor, cellWidth, cellHeight);
    // Example: an anchor offset difference of 32 at a start zoom of 50 moves the start by 16, so
    // the picture does not jump when its anchor changes.
    startX -= TruncToInt32((before.x - after.x) * startZoomX / 100.0);
    startY -= TruncToInt32((before.y - after.y) * startZoomY / 100.0);
    startAnchor = static_cast<int16_t>(anchor);
  }
  SetProperties(*this, pattern, opacity, zoomX, zoomY, angle, blend, colour, false);
  this->anchor = static_cast<int16_t>(anchor);
  if (previousImage == 0) {
    TakeFadeInStart(*this, colour);
    startX = px;
    startY = py;
  }
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;
  // When this check fails, the effect offsets and the move time stay as they were, with the frames
  // left already reduced by TakeStartValues.
  if (kind == 0 && !PatternFits(*this)) return;
  effectOffsetX = effectOffsetY = 0;
  moveFramesLeft = moveFrames = time;
}

void Game_Picture::ShowExtended(int32_t divX, int32_t divY, const std::array<int32_t, 8>& corners, int32_t pattern,
                                int32_t opacity, int32_t flags, int32_t time, int32_t zoomX, int32_t zoomY,
                                int32_t angle, int32_t anchor, int32_t colour, int32_t delay, uint8_t relative,
                                std::string name) {
  if (delay >= 1) {
    // The queued values are laid out as the two divisions, then the eight corner numbers as x,y
    // pairs, then the remaining arguments in order.
    std::vector<int32_t> values{divX, divY};
    values.insert(values.end(), corners.begin(), corners.end());
    values.insert(values.end(),
                  {pattern, opacity, flags, time, zoomX, zoomY, angle, anchor, colour, relative != 0 ? 1 : 0});
    QueueCommand(delay, kQueueShowExtended, std::move(values), std::move(name), 0);
    return;
  }
  FreshShowState(*this);
  isShapePicture = 0;
  shapeKind = -1;
  // A picture that is not yet in corner mode takes its corners from its drawn rectangle, so the
  // transition starts from where it was last drawn.
  if (cornerMode == 0) {
    cornerX = {drawLeft, drawRight, drawLeft, drawRight};
    cornerY = {drawTop, drawTop, drawBottom, drawBottom};
  }
  if (!CheckDivisions(*this, &divX, &divY)) return;
  std::array<int32_t, 8> placed = corners;
  for (size_t i = 0; i < 4; ++i) PlacePoint(*this, flags, relative, &placed[2 * i], &placed[2 * i + 1], i == 3);
  int32_t blend = flags & 15;
  altDraw = (flags >> 9) & 1;
  previousImage = image;
  ReleaseEffectScreen();
  if (!LoadShownImage(*this, divX, divY, &name)) return;
  RestartMovie(*this);
  RegisterName(*this, name);
  TakeStartValues(*this, true);
  for (size_t i = 0; i < 4; ++i) {
    // A relative show adds each placed corner to its corner's current start position.
    cornerX[i] = placed[2 * i] + (relative != 0 ? startCornerX[i] : 0.0);
    cornerY[i] = placed[2 * i + 1] + (relative != 0 ? startCornerY[i] : 0.0);
  }
  SetProperties(*this, pattern, opacity, zoomX, zoomY, angle, blend, colour, false);
  this->anchor = static_cast<int16_t>(anchor);
  if (previousImage == 0) {
    TakeFadeInStart(*this, colour);
    // A first show given the keep value for its angle starts turning from 0.
    if (angle == PictureKeepValue) startAngle = 0;
    startCornerX = cornerX;
    startCornerY = cornerY;
  }
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;
  // No pattern check here: an extended show always takes its time.
  cornerMode = 1;
  effectOffsetX = effectOffsetY = 0;
  moveFramesLeft = moveFrames = time;
}
