// One shown picture: an image file cut into cells, a shape, a window frame,
// a movie, a captured screen or a block of text, with its position, zoom,
// angle, opacity, blend, tone and effects. Every animated property is held
// as a target and a start; the value shown is
// target + (start - target) x moveFramesLeft / moveFrames.
//
// A record owns its strings, lists and text block. The image handles it
// draws (image, cells) are plain numbers: the picture image cache owns them,
// or, while the picture has an effect screen, the picture itself. The effect
// screen and its cells stay with the record that made them: a copy draws the
// same numbers but owns none, so destroying a copy releases nothing the
// original shows, and the original releases its effect screen when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/owned_handle.h"
#include "presentation/picture_cull_memo.h"
#include "presentation/text_block.h"

// Kinds of the delayed picture commands a picture's queue holds.
enum PictureQueueKind : int32_t {
  kQueueShow = 0,
  kQueueShowString = 1,
  kQueueMove = 2,
  kQueueErase = 3,
  kQueueShowSized = 4,
  kQueueShowExtended = 5,
  kQueueMoveExtended = 6,
};

// The test-play PictureWatch line of a picture command: the number, the
// operation's word and the place of the running event.
std::string PictureWatchLine(int32_t number, const std::string& word);

struct Game_Picture {
  int32_t image = 0;          // the whole image drawn now; 0 = none
  int32_t previousImage = 0;  // image as it was when the last show began
  TextBlock textBlock;
  std::vector<int32_t> cells;          // cell images, row by row
  std::vector<int32_t> previousCells;  // cells before the last image assignment
  std::string registeredName;          // the name the last show registered in the cache
  std::string fileName;                // file name, reserved name or shape tag; "" for text
  // What the early cull reads of the record, declared together without a
  // gap so that one comparison of bytes covers it (picture_cull.cpp; its
  // order is free: the save names each field).
  double targetX = 0.0, startX = 0.0, targetY = 0.0, startY = 0.0;
  double zoomX = 100.0, startZoomX = 100.0, zoomY = 100.0, startZoomY = 100.0;
  int32_t pattern = 1;
  int32_t opacity = 0, startOpacity = 0;
  int32_t moveFramesLeft = 0;  // -1 when no transition runs
  int32_t moveFrames = 0;
  int32_t angle = 0, startAngle = 0;  // tenths of a degree
  int32_t cellWidth = 0, previousCellWidth = 0, cellHeight = 0, previousCellHeight = 0;
  int32_t shiftX = 0, startShiftX = 0, shiftY = 0, startShiftY = 0, shiftDuration = 0, shiftFramesLeft = 0;
  int32_t animStepFrames = 0, animPattern = 0;  // the rest of the animation is below
  // Of the shake, the zoom pulse and the point zoom (their other fields are
  // with their effects below).
  int32_t shakeSwingsLeft = 0, zoomPulseCounter = 0, zoomPulsePeriod = 0;
  int32_t pointZoomPercent = 100, startPointZoomPercent = 100;
  int32_t cutEnabled = 0, cutWidth = 0, cutHeight = 0;  // the part of a cell drawn, with cutX and cutY below
  int16_t anchor = 0, startAnchor = 0;
  uint8_t isStringPicture = 0;
  uint8_t isShapePicture = 0;  // shape or window frame: sized by divisionsX x divisionsY
  uint8_t scrollLinked = 0;
  uint8_t cornerMode = 0;  // drawn through its four corners
  uint8_t fadingOut = 0;
  uint8_t extraZoomActive = 0, extraAngleOpacityActive = 0, pivotActive = 0;

  int32_t startPattern = 1;
  int32_t blendMode = 0, startBlendMode = 0;
  int32_t toneRed = 0, toneGreen = 0, toneBlue = 0;
  int32_t startToneRed = 0, startToneGreen = 0, startToneBlue = 0;
  int32_t effectOffsetX = 0, effectOffsetY = 0;
  // Corners top-left, top-right, bottom-left, bottom-right.
  std::array<double, 4> cornerX{}, startCornerX{}, cornerY{}, startCornerY{};
  std::vector<std::vector<std::string>> queueTexts;
  std::vector<std::vector<int32_t>> queueValues;  // [frames to wait, kind, arguments...]
  uint8_t altDraw = 0;
  int32_t number = -1;
  int32_t divisionsX = 1, divisionsY = 1;
  uint8_t erased = 0;
  uint8_t notReady = 1;  // nothing to draw
  double drawLeft = -100.0, drawRight = -100.0, drawTop = -100.0, drawBottom = -100.0;
  std::array<double, 4> drawCornerX{}, drawCornerY{};

  // Effect state, one group per kind of the picture effect operation.
  int32_t flashColor = 0, flashDuration = 0, flashFramesLeft = 0;
  int32_t pulseColor = 0, pulseDuration = 0, pulseFramesLeft = 0;
  int32_t toneColor = 0x646464, startToneColor = 0x646464, toneDuration = 0, toneFramesLeft = 0;
  int32_t shakeX = 0, shakeY = 0, shakePeriod = 0, shakeCounter = 0;
  int32_t pointZoomCenterX = 0, startPointZoomCenterX = 0, pointZoomCenterY = 0, startPointZoomCenterY = 0;
  int32_t pointZoomDuration = 0, pointZoomFramesLeft = 0;
  int32_t blinkColor = 0, blinkPeriod = 0, blinkCounter = 0, blinkMode = 0;
  int32_t zoomPulseX = 0, zoomPulseY = 0, zoomPulseRest = 0;
  int32_t animFirstPattern = 0, animLastPattern = 0, animStepCounter = 0, animMode = 0;
  int32_t pivotX = 0, startPivotX = 0, pivotY = 0, startPivotY = 0, pivotDuration = 0, pivotFramesLeft = 0;
  int32_t extraZoomX = 100, startExtraZoomX = 100, extraZoomY = 100, startExtraZoomY = 100, extraZoomDuration = 0,
          extraZoomFramesLeft = 0;
  int32_t extraAngle = 0, startExtraAngle = 0, extraAngleDuration = 0, extraAngleFramesLeft = 0;
  int32_t extraOpacity = 0, startExtraOpacity = 0, extraOpacityDuration = 0, extraOpacityFramesLeft = 0;

  // Where the last show and the last move were commanded.
  int32_t showMapId = -1, showMapEvent = -1, showCommonEvent = -1, showLine = -1;
  int32_t moveMapId = -1, moveMapEvent = -1, moveCommonEvent = -1, moveLine = -1;
  int32_t shapeKind = -1;  // 0 box, 1 line, 2 oval, 3 triangle, 4/5 gradations
  int32_t shapeParameter = -1;
  int32_t shapeFilled = 1;
  int32_t nearestFilter = 0;
  int32_t moviePosition = -1;  // ms
  int32_t moviePlaying = -1;
  int32_t movieLoop = 0;
  int32_t movieVolume = 0;
  int32_t movieSpeed = 0;
  int32_t movieRestore = 0;                   // the movie state is applied again on the next frame
  std::vector<std::vector<int32_t>> filters;  // [kind, three values, time]
  // The image the filters change (the picture draws it in place of its own
  // image) and the cells cut from it; with it, the own image and cells.
  KeptHandle effectScreen;
  KeptHandleList effectCells;
  int32_t savedImage = -1;
  std::vector<int32_t> savedCells;
  int32_t maskUse = 0;
  int32_t captureKind = 0;  // 2 = shows the screen capture
  int32_t cutX = 0, cutY = 0;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t isMovie = 0;
  int32_t drawnOpacity = -1;
  PictureCullMemo cullMemo;  // the draw's own: what its early cull last found

  Game_Picture() = default;

  // Image files, the screen captures and movies through the image cache.
  bool LoadImage(int32_t divX, int32_t divY, const std::string& name);

  void Show(int32_t divX, int32_t divY, int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t flags,
            int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t anchor, int32_t colour, int32_t delay,
            uint8_t relative, int32_t kind, std::string name);
  // Corners top-left, top-right, bottom-left, bottom-right.
  void ShowExtended(int32_t divX, int32_t divY, const std::array<int32_t, 8>& corners, int32_t pattern, int32_t opacity,
                    int32_t flags, int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t anchor,
                    int32_t colour, int32_t delay, uint8_t relative, std::string name);
  void ShowString(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t flags, int32_t time, int32_t zoomX,
                  int32_t zoomY, int32_t angle, int32_t anchor, int32_t colour, int32_t delay, uint8_t relative,
                  std::string text);
  void Move(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t time, int32_t zoomX,
            int32_t zoomY, int32_t angle, int32_t colour, int32_t delay, uint8_t relative);
  void MoveExtended(const std::array<int32_t, 8>& corners, int32_t pattern, int32_t opacity, int32_t blend,
                    int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t colour, int32_t delay,
                    uint8_t relative);
  void Erase(int32_t time, int32_t delay, int32_t colour);
  void EraseNow();
  // The per-frame step: due delayed commands, text reveal, effect counters,
  // movie upkeep, the move and fade countdown.
  void RunQueue();
  // Works out the drawing state of this frame (kept in the draw box,
  // corners, wrap offsets and text origin) and, with draw 1, draws it.
  void Render(uint8_t draw);
  // Starts or applies one effect kind with four values (the fourth a time).
  void ApplyEffect(int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
  // Applies one filter entry [kind, three values, time] to the effect screen.
  void ApplyFilter(const std::vector<int32_t>& entry);
  // Makes the effect screen the picture draws in place of its own image.
  void PrepareEffectScreen();
  // Deletes the effect screen and gives the picture its own image back.
  void ReleaseEffectScreen();
  // Deletes the effect screen and forgets the own image, keeping the
  // filters: the caller gives the picture its image again, then the
  // filters are applied anew.
  void DropEffectScreen();
  // The test-play PictureWatch line of a delayed command (0 show, 1 move,
  // 2 erase); empty unless the number is watched.
  std::string WatchLog(int32_t watchKind) const;

  bool WriteSave() const;
  bool ReadSave(uint8_t live);

 private:
  // Where a show or move heads for: the point (x, y), or with corners the
  // start corners moved so that their centre lands there; relative adds
  // the start place instead.
  void SetTargetPlace(int32_t x, int32_t y, uint8_t relative);

  void QueueCommand(int32_t delay, int32_t kind, std::vector<int32_t> values, std::string text, int32_t watchKind);
};
