// The message window: shows the message command's text (picked up from the
// run state) in a text block revealed character by character, stops at
// pause and key-wait codes, waits for a key once everything is shown with
// an animated next-page cursor, and closes, which releases the waiting
// event. It draws only the text and the cursor, no window background. The
// scene owns one for the whole run; gMessageWindow points to it.
//
// Run-state fields it reads and writes: messageText, messageWaitKind and
// messageWaiter, choicesWithMessage (a message held open for a following
// choice), messageFollowMode (the choice window's request to close the held
// message), messageSettingCopy (the start delay), messageCloseRequest;
// messageWindowValue (open), windowFlag (fully shown) and windowOpen.
#pragma once

#include <cstdint>

#include "platform/owned_handle.h"
#include "presentation/text_block.h"

struct Game_MessageWindow {
  TextBlock text;
  uint8_t open = 0;
  uint8_t cursorShown = 0;
  OwnedHandle cursorImage;
  int32_t positioned = 0;
  int32_t textY = 0;
  // Frames after the opening before the text is revealed and drawn.
  int32_t startDelay = 0;
  // Cursor animation: frame cursorTick / 5 of cursorFrames.
  int32_t cursorTick = 0;
  int32_t cursorFrames = 1;
  int32_t cursorWidth = 0;
  int32_t cursorHeight = 0;
  uint8_t cursorLoaded = 0;

  Game_MessageWindow() = default;
  ~Game_MessageWindow();
  Game_MessageWindow(const Game_MessageWindow&) = delete;
  Game_MessageWindow& operator=(const Game_MessageWindow&) = delete;

  // (Re)loads the next-page cursor (System Database type 10, data 0) and
  // forgets the shown message; a message still in the run state opens again.
  void LoadWindowImage();
  // One frame: start delay, reveal, keys, opening and closing.
  void Update();
  // The cursor and the text.
  void Draw();
  // Ends the message and releases the waiting event.
  void Close();

 private:
  void SetTextOrigin();
};

// The scene's message window (null before the scene is built).
extern Game_MessageWindow* gMessageWindow;

// The window-image settings of System Database type 10 (data 0 the
// next-page cursor, 1 the choice frame, 2 the choice cursor): item 0 the
// file name, item 1 the frame count. Empty and 0 when the database has no
// such row or item of that kind (a game's database always has them; test
// games may not).
std::string WindowImageName(int32_t data);
int32_t WindowImageFrames(int32_t data);
