// The choice window: the choices command's texts, one a line of a text
// block laid out as a choice list (an empty choice takes no space), in a
// nine-part window frame with an animated, blinking nine-part cursor box
// over the selected line. The player moves the cursor with up and down
// (with repeat, wrapping, skipping empty choices), confirms, cancels, picks
// with the left and right keys when the options allow, or uses the mouse.
// Closing hands result + 2 to the waiting event's branch slot: the chosen
// line, the cancel result, 98 (left), 99 (right) or 100 (close request).
// The scene owns one for the whole run; gChoiceWindow points to it.
//
// Run-state fields it reads and writes: choiceText, choiceCount,
// choiceCancelCase (-1 = no cancel), choiceOptions, choiceIndent and
// choiceWaiter, choicesWithMessage, windowFlag (the message fully shown),
// choiceCloseRequest; choiceWindowValue (the cursor), windowOpen and
// messageFollowMode (closes a held message).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/owned_handle.h"
#include "presentation/text_block.h"

struct Game_ChoiceWindow {
  TextBlock text;
  // 1 = the frame fades in.
  int32_t fadeMode = 0;
  uint8_t open = 0;
  // Whole frame image, then its 3 x 3 cells row by row; the same for the
  // cursor with 3 x cursorFrames rows of cells.
  OwnedHandleList frameCells;
  OwnedHandleList cursorCells;
  int32_t frameCellWidth = 0, cursorCellWidth = 0, frameCellHeight = 0, cursorCellHeight = 0;
  int32_t cursorFrames = 1, cursorTick = 0;
  int32_t fade = 0;
  int32_t blinkTick = 0, blinkLevel = 0;
  int32_t cursorIndex = 0;
  int32_t active = 0;
  int32_t boxX = 0, boxY = 0;
  int32_t textWidth = 0, textBottom = 0;
  int32_t startDelay = 0;
  int32_t closeCountdown = 0;
  uint8_t frameLoaded = 0, cursorLoaded = 0;

  // The text block lays out a choice list; the images are loaded.
  Game_ChoiceWindow();
  ~Game_ChoiceWindow();
  Game_ChoiceWindow(const Game_ChoiceWindow&) = delete;
  Game_ChoiceWindow& operator=(const Game_ChoiceWindow&) = delete;

  // (Re)loads the frame (System Database type 10, data 1) and the cursor
  // (data 2, with its frame count).
  void LoadCursorImage();
  // Sets a new choice up from the run state (Update calls it).
  void Open();
  void Update();
  void Draw();
  // Ends the choice and hands the result over.
  void Close();

  // The cursor box of choice i in game pixels: left, top, right, bottom.
  void CursorBox(int32_t i, int32_t box[4]) const;
  // The window frame in game pixels.
  void FrameBox(int32_t box[4]) const;

 private:
  int32_t LineHeight(int32_t i) const;
  void StepPastEmpty(int32_t step);
  void DrawNineParts(const std::vector<int32_t>& cells, size_t first, int32_t cw, int32_t ch, const int32_t box[4]);
};

// The scene's choice window (null before the scene is built).
extern Game_ChoiceWindow* gChoiceWindow;
