// A formatted text (UTF-8 with internal text codes) laid out line by line,
// measured or drawn, and revealed character by character.
//
// Owners set pendingText (and showAtOnce, speed as needed) and the origin,
// measure (Measure, or Draw with drawing off), advance shownCount each
// frame and then Draw with drawing on. A different pendingText restarts
// the block on its next pass. A drawing pass uses the line metrics of the
// last measuring pass since the restart.
//
// Units: fonts are made at fontSize x sizeMul / 2 pixels and the pen moves
// by their widths (layout units); drawing multiplies pen positions by the
// scales, times gTextScalePercent / 100. Line metrics are kept in game
// pixels (pen x 2 / sizeMul).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextBlock {
  std::string text;
  std::string pendingText;
  std::string previousText;
  float originX = 0.0f;
  float originY = 0.0f;
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t line = 0;
  int32_t pos = 0;
  int32_t colourIndex = 0;
  int32_t fontSize = 24;
  int32_t edgeWidth = 0;
  double speed = 240.0;
  double shownCount = 0.0;
  double previousShownCount = 0.0;
  uint8_t showAtOnce = 0;
  std::vector<int32_t> lineWidths;
  std::vector<int32_t> lineTops;
  std::vector<int32_t> lineHeights;
  std::vector<int32_t> linePenX;
  int32_t fontSlot = 0;
  uint8_t choiceList = 0;
  uint8_t keyWaitStop = 0;
  uint8_t autoClose = 0;
  int32_t pausePos = 0;
  int32_t pauseFrames = 0;
  int32_t keyWaitPos = 0;
  int32_t maxLineWidth = 0;
  int32_t maxLinePenX = 0;
  int32_t codeBytes = 0;
  int32_t sizeMul = 1;
  uint8_t colourTableDirty = 1;
  int32_t edgeColourIndex = -1;
  int32_t shadowColourIndex = -1;
  std::vector<uint32_t> colourTable;
  int32_t nearestFilterOwner = 0;
  int32_t rubyFontSize = 0;
  int32_t eventMapId = -1;
  int32_t eventCommonId = -1;
  int32_t eventLine = -1;

  TextBlock();

  // Begins showing pendingText: line metrics emptied, the reveal from the
  // start (or all of it with showAtOnce), the first speed code capping the
  // speed so the first frame cannot reveal past it.
  void Restart();
  // Lays the text out; with draw 0 only measures (recording line metrics),
  // with draw 1 also draws. angle in radians (data version 230 or later).
  void Draw(uint8_t draw, double angle, double scaleX, double scaleY);
  // Draw(0, 0, 1, 1), then the widest line and the lowest line bottom.
  void Measure(int32_t* width, int32_t* height);
  // Records the current line's width, top and height.
  void RecordLineMetrics(int32_t height);
  // One frame of the reveal, as every owner advances it: unless a key wait
  // or a pause holds it, shownCount grows by gFrameSpeed x speed / 30 (at
  // most 50,000,000); a running pause counts down by gFrameSpeed.
  void AdvanceReveal();
};

// The font size actually used for a requested size.
int32_t QuantizeFontSize(int32_t size);
// The table's entry, or black for an index outside it.
uint32_t GetTextColor(const std::vector<uint32_t>& colourTable, int32_t index);
