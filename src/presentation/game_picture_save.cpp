// A picture's save record: fixed rows, later rows read only from the save
// versions that carry them. Start values, drawn rectangles, image handles
// and the delayed queue are not saved.
#include <algorithm>

#include "data/files/save_buffer.h"
#include "data/text/text_code_upgrade.h"
#include "platform/render/graphics.h"
#include "presentation/game_picture.h"
#include "presentation/picture_values.h"
#include "state/game_variables.h"
#include "state/save_section_reader.h"
#include "state/system_variables.h"

namespace {

// The record's text length is a signed 16-bit count of the bytes plus the
// closing zero.
constexpr size_t kMaxRecordText = 32766;

// The longest head of `text` within kMaxRecordText bytes that ends on a
// character and text-code boundary (a code is 0x01, its length byte L and
// L - 1 more bytes).
std::string_view CutRecordText(std::string_view text) {
  // A text within the limit is kept whole; a longer one is walked one character or text code at a
  // time, and the cut falls before the first unit that would pass kMaxRecordText bytes.
  if (text.size() <= kMaxRecordText) return text;
  size_t p = 0;
  while (p < text.size()) {
    size_t unit = 1;
    auto lead = static_cast<uint8_t>(text[p]);
    // A text code's length byte counts the code's whole size, so 0x01 0x05 takes six bytes; a
    // length of 0 or 1 still takes the two bytes read.
    if (lead == 0x01 && p + 1 < text.size() && static_cast<uint8_t>(text[p + 1]) < 16) {
      unit = std::max<size_t>(2, static_cast<uint8_t>(text[p + 1]) + size_t{1});
    } else if (lead >= 0xF0) {
      unit = 4;
    } else if (lead >= 0xE0) {
      unit = 3;
    } else if (lead >= 0xC0) {
      unit = 2;
    }
    // A unit that would end past the limit is left out entirely: a three-byte character at offset
    // 32765 would end at 32768, so the head ends at 32765.
    if (p + unit > kMaxRecordText) break;
    p += unit;
  }
  return text.substr(0, p);
}

void WriteInts(std::initializer_list<int32_t> values) {
  for (int32_t v : values) SaveWriteInt32(v);
}

template <size_t N>
void WriteTruncated(const std::array<double, N>& values) {
  for (double v : values) SaveWriteInt32(TruncToInt32(v));
}

}  // namespace

// The rows go out in the same order ReadSave reads them; every row is written, and the reader
// takes the later rows only from save versions that carry them.
bool Game_Picture::WriteSave() const {
  SaveWriteInt32(number);
  SaveWriteByte(fadingOut);
  SaveWriteByte(erased);
  SaveWriteInt16(anchor);
  SaveWriteByte(isStringPicture);
  SaveWriteByte(isShapePicture);
  // A string picture stores its pending text, any other picture its file name or shape tag, both
  // cut by CutRecordText to fit the 16-bit length.
  SaveWriteString16(CutRecordText(isStringPicture != 0 ? textBlock.pendingText : fileName));
  WriteInts({TruncToInt32(targetX), TruncToInt32(targetY), divisionsX, divisionsY, pattern, opacity, blendMode,
             moveFramesLeft, moveFrames, TruncToInt32(zoomX), TruncToInt32(zoomY), angle, toneRed, toneGreen, toneBlue,
             startToneRed, startToneGreen, startToneBlue});
  WriteInts({toneColor, startToneColor, toneFramesLeft, toneDuration, shiftX, shiftY, startShiftX, startShiftY,
             shiftFramesLeft, shiftDuration, pointZoomCenterX, startPointZoomCenterX, pointZoomCenterY,
             startPointZoomCenterY, pointZoomFramesLeft, pointZoomDuration, pointZoomPercent, startPointZoomPercent});
  SaveWriteByte(scrollLinked);
  SaveWriteByte(altDraw);
  SaveWriteByte(cornerMode);
  WriteTruncated(cornerX);
  WriteTruncated(cornerY);
  WriteInts({blinkColor, blinkPeriod, blinkCounter, blinkMode});
  WriteInts({zoomPulseX, zoomPulseY, zoomPulseCounter, zoomPulsePeriod, zoomPulseRest});
  WriteInts({animFirstPattern, animLastPattern, animStepCounter, animStepFrames, animMode, animPattern});
  // The show and move map ids are not among these rows.
  WriteInts({showMapEvent, showCommonEvent, showLine, moveMapEvent, moveCommonEvent, moveLine});
  WriteInts({shapeKind, shapeParameter, shapeFilled});
  WriteInts({pivotX, startPivotX, pivotY, startPivotY, pivotDuration, pivotFramesLeft, extraZoomX, startExtraZoomX,
             extraZoomY, startExtraZoomY, extraZoomDuration, extraZoomFramesLeft, extraAngle, startExtraAngle,
             extraAngleDuration, extraAngleFramesLeft});
  // nearestFilter sits between the extra-angle and extra-opacity rows; ReadSave reads it inside
  // one list at the same place.
  SaveWriteInt32(nearestFilter);
  WriteInts({extraOpacity, startExtraOpacity, extraOpacityDuration, extraOpacityFramesLeft});
  WriteInts({moviePosition, moviePlaying, movieLoop, movieVolume, movieSpeed});
  // Each filter is written as its own length followed by its values, so filters of any length read
  // back.
  SaveWriteInt32(static_cast<int32_t>(filters.size()));
  for (const auto& filter : filters) {
    SaveWriteInt32(static_cast<int32_t>(filter.size()));
    for (int32_t v : filter) SaveWriteInt32(v);
  }
  WriteInts({maskUse, captureKind, cutEnabled, cutX, cutWidth, cutY, cutHeight});
  return true;
}

namespace {

void ReadInts(SaveSectionReader& r, std::initializer_list<int32_t*> fields) {
  for (int32_t* field : fields) r.Int32(*field);
}

void ReadCorners(SaveSectionReader& r, std::array<double, 4>& corners) {
  for (double& corner : corners) {
    int32_t v = 0;
    r.Int32(v);
    if (r.ok()) corner = v;
  }
}

}  // namespace

// With live nonzero, the picture's image is reloaded or its text measured as soon as the name and
// divisions are read; without it, only the fields are filled.
bool Game_Picture::ReadSave(uint8_t live) {
  SaveSectionReader r;
  r.Int32(number).Byte(fadingOut).Byte(erased).Int16(anchor).Byte(isStringPicture).Byte(isShapePicture);
  int16_t length = 0;
  r.Int16(length);
  if (!r.ok()) return false;
  // A length below one is counted as an overflow of the save read.
  if (length < 1) {
    // Every writer stores at least the closing zero.
    gSaveReadOverflow = 1;
    return false;
  }
  // The position goes back over the length just checked so that String16 reads the length and the
  // text together.
  gSavePos -= 2;
  std::string text;
  r.String16(text);
  if (!r.ok()) return false;
  if (isStringPicture != 0) {
    // Texts from saves before version 125 have their text codes upgraded to the current form.
    textBlock.pendingText = gSaveVersion < 125 ? UpgradeOldTextCodes(std::move(text)) : std::move(text);
  } else {
    fileName = std::move(text);
  }
  int32_t x = 0, y = 0;
  r.Int32(x).Int32(y).Int32(divisionsX).Int32(divisionsY);
  if (!r.ok()) return false;
  targetX = x;
  targetY = y;
  // This happens before pattern, opacity and the later rows are read, so the load can use only the
  // name and the divisions.
  if (live != 0) {
    if (isStringPicture != 0) {
      notReady = 0;
      textBlock.speed = GetSystemVariable(gGameVariables, 11);
      int32_t w = 0, h = 0;
      textBlock.Measure(&w, &h);
      cellWidth = previousCellWidth = w;
      cellHeight = previousCellHeight = h;
    } else if (!fileName.empty()) {
      if (isShapePicture != 0) {
        // A shape name beginning with '<' needs no image. Other shape files load as 3 x 3 cells,
        // and the saved divisions, which size the shape, are put back after the load.
        if (fileName[0] == '<') {
          notReady = 0;
        } else {
          int32_t w = divisionsX, h = divisionsY;
          LoadImage(3, 3, fileName);
          divisionsX = w;
          divisionsY = h;
          if (image != 0) notReady = 0;
        }
      } else {
        LoadImage(divisionsX, divisionsY, fileName);
        if (image != 0) {
          notReady = 0;
          int32_t w = 0, h = 0;
          PlatformGetImageSize(image, &w, &h);
          // Cell size is the image size over the divisions, for example 640 x 480 cut 4 x 3 gives
          // 160 x 160; std::max keeps a zero division from dividing by zero.
          previousCellWidth = w / std::max(divisionsX, 1);
          previousCellHeight = h / std::max(divisionsY, 1);
        }
      }
    }
  }
  int32_t zx = 0, zy = 0;
  r.Int32(pattern).Int32(opacity).Int32(blendMode).Int32(moveFramesLeft).Int32(moveFrames).Int32(zx).Int32(zy);
  r.Int32(angle);
  ReadInts(r, {&toneRed, &toneGreen, &toneBlue, &startToneRed, &startToneGreen, &startToneBlue});
  if (!r.ok()) return false;
  zoomX = zx;
  zoomY = zy;
  if (gSaveVersion >= 105) {
    ReadInts(r, {&toneColor, &startToneColor, &toneFramesLeft, &toneDuration, &shiftX, &shiftY, &startShiftX,
                 &startShiftY, &shiftFramesLeft, &shiftDuration, &pointZoomCenterX, &startPointZoomCenterX,
                 &pointZoomCenterY, &startPointZoomCenterY, &pointZoomFramesLeft, &pointZoomDuration, &pointZoomPercent,
                 &startPointZoomPercent});
  }
  // The version gates follow the writer's order; rows from a version are read only where they
  // stand in the stream, so the show and move places come after the animation rows.
  if (gSaveVersion >= 107) r.Byte(scrollLinked);
  if (gSaveVersion >= 114) {
    r.Byte(altDraw).Byte(cornerMode);
    ReadCorners(r, cornerX);
    ReadCorners(r, cornerY);
  }
  if (gSaveVersion >= 115) ReadInts(r, {&blinkColor, &blinkPeriod, &blinkCounter, &blinkMode});
  if (gSaveVersion >= 116) ReadInts(r, {&zoomPulseX, &zoomPulseY, &zoomPulseCounter, &zoomPulsePeriod, &zoomPulseRest});
  if (gSaveVersion >= 117) {
    ReadInts(r, {&animFirstPattern, &animLastPattern, &animStepCounter, &animStepFrames, &animMode, &animPattern});
  }
  if (gSaveVersion >= 115) {
    ReadInts(r, {&showMapEvent, &showCommonEvent, &showLine, &moveMapEvent, &moveCommonEvent, &moveLine});
  }
  if (gSaveVersion >= 118) ReadInts(r, {&shapeKind, &shapeParameter, &shapeFilled});
  if (gSaveVersion >= 129) {
    ReadInts(r, {&pivotX,
                 &startPivotX,
                 &pivotY,
                 &startPivotY,
                 &pivotDuration,
                 &pivotFramesLeft,
                 &extraZoomX,
                 &startExtraZoomX,
                 &extraZoomY,
                 &startExtraZoomY,
                 &extraZoomDuration,
                 &extraZoomFramesLeft,
                 &extraAngle,
                 &startExtraAngle,
                 &extraAngleDuration,
                 &extraAngleFramesLeft,
                 &nearestFilter,
                 &extraOpacity,
                 &startExtraOpacity,
                 &extraOpacityDuration,
                 &extraOpacityFramesLeft});
  }
  if (gSaveVersion >= 135) {
    ReadInts(r, {&moviePosition, &moviePlaying, &movieLoop, &movieVolume, &movieSpeed});
    // The movie state is marked to be applied again on the next frame, once the movie can take it.
    if (r.ok()) movieRestore = 1;
  }
  if (gSaveVersion >= 137) {
    int32_t count = 0;
    // Each filter takes at least its own count.
    r.Count(count, INT32_MAX, 4);
    if (!r.ok()) {
      gSaveReadOverflow = 1;
      return false;
    }
    // Any filters the record already holds are dropped before the saved list is read.
    filters.clear();
    // The loop stops at the first failed read; the ok() check after the trailing row reports it.
    for (int32_t i = 0; i < count && r.ok(); ++i) {
      int32_t n = 0;
      r.Count(n, INT32_MAX, 4);
      if (!r.ok()) {
        gSaveReadOverflow = 1;
        return false;
      }
      std::vector<int32_t> filter(static_cast<size_t>(n));
      for (int32_t& v : filter) r.Int32(v);
      filters.push_back(std::move(filter));
    }
    ReadInts(r, {&maskUse, &captureKind, &cutEnabled, &cutX, &cutWidth, &cutY, &cutHeight});
    if (!r.ok()) return false;
    // A cut can only narrow the drawn cell, for example a 160-wide cell with a 100-wide cut draws
    // 100.
    if (cutEnabled != 0) {
      cellWidth = previousCellWidth = std::min(cutWidth, cellWidth);
      cellHeight = previousCellHeight = std::min(cutHeight, cellHeight);
    }
    // Start and target anchor are made equal so that no anchor change plays after loading.
    startAnchor = anchor;
  }
  if (!r.ok()) return false;
  // The filters are reapplied to the reloaded image; a copy of the list is walked, so the loop
  // does not rely on filters staying the same while ApplyFilter runs.
  if (image != 0 && image != -1) {
    const auto entries = filters;
    for (const auto& entry : entries) ApplyFilter(entry);
  }
  // A non-text picture with no file name, or one showing a capture, is erased at once.
  if ((isStringPicture == 0 && fileName.empty()) || captureKind >= 1) EraseNow();
  return true;
}
