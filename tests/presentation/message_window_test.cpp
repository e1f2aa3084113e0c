// The message window with the message command: the reveal with its pause,
// key wait and auto-close at their frames, the release of the waiting
// event, keys during the reveal, and golden images of both cursor layouts.
#include "presentation/message_window.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/interpreter_run.h"
#include "platform/golden_compare.h"
#include "presentation/window_fixture.h"
#include "state/game_variables.h"

namespace {

class MessageWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_.LoadWindowImage();
  }

  // One frame as the frame update runs it: the interpreter, the window's
  // update, then its drawing (the drawing pass meets the codes).
  void Frame() {
    RunInterpreterFrame(in_);
    window_.Update();
    PlatformClearDrawTargetAll();
    window_.Draw();
    gInput.confirmPressed = 0;
  }

  Game_MessageWindow window_;
};

TEST_F(MessageWindowTest, PauseKeyWaitAndAutoCloseAtTheirFrames) {
  // A pause after "AB", a key wait after "CD", an auto-close after "EF".
  Start(CommandBuilder().Add(101, {}, {"AB\\.CD\\!EF\\^"}).Add(121, {2000000, 7, 0, 0}));
  struct Seen {
    int32_t pauseStart = -1, pauseEnd = -1, keyWait = -1, closed = -1, interpreterOn = -1;
  } seen;
  double lastShown = 0;
  for (int32_t frame = 1; frame <= 60; ++frame) {
    if (frame == 30) gInput.confirmPressed = 1;
    Frame();
    const TextBlock& t = window_.text;
    if (seen.pauseStart < 0 && t.pauseFrames == 16) seen.pauseStart = frame;
    if (seen.pauseStart > 0 && seen.pauseEnd < 0 && t.shownCount > lastShown && frame > seen.pauseStart)
      seen.pauseEnd = frame;
    if (seen.keyWait < 0 && t.keyWaitStop) seen.keyWait = frame;
    if (seen.closed < 0 && gGameRunState.messageText.empty() && frame > 1) {
      seen.closed = frame;
      // The window released the event in the frame it closed.
      EXPECT_EQ(in_.messageWait, 0);
    }
    if (seen.interpreterOn < 0 && GetVariable(2000000) == 7) seen.interpreterOn = frame;
    lastShown = t.shownCount;
    // The key wait holds the reveal: nothing more is shown while it stands.
    if (t.keyWaitStop) {
      EXPECT_EQ(t.shownCount, 5.0) << frame;
    }
  }
  // Frame 1 opens, frames 2 and 3 show A and B, frame 4's pass meets the
  // pause (a code is met by the pass that reveals up to the character after
  // it); 16 frames of pause; C and D, and the pass of frame 22 meets the key
  // wait, which holds until the press of frame 30; E and F meet the
  // auto-close, and the window closes in the update that finds all shown.
  EXPECT_EQ(seen.pauseStart, 4);
  EXPECT_EQ(seen.pauseEnd, 21);
  EXPECT_EQ(seen.keyWait, 22);
  EXPECT_EQ(seen.closed, 33);
  EXPECT_EQ(seen.interpreterOn, 34);
  EXPECT_EQ(gGameRunState.windowOpen, 0);
}

TEST_F(MessageWindowTest, KeysDuringTheRevealDoNothingAndAShownMessageClosesOnAKey) {
  Start(CommandBuilder().Add(101, {}, {"Hello there"}).Add(0));
  Frame();
  gInput.confirmPressed = 1;
  Frame();  // no fast-forward
  EXPECT_EQ(window_.text.shownCount, 1.0);
  EXPECT_EQ(window_.open, 1);
  for (int32_t f = 0; f < 12; ++f) Frame();
  EXPECT_EQ(gGameRunState.windowFlag, 1);
  EXPECT_EQ(window_.cursorShown, 1);
  EXPECT_EQ(in_.messageWait, 1);
  gInput.cancelPressed = 1;
  Frame();
  gInput.cancelPressed = 0;
  EXPECT_EQ(in_.messageWait, 0);
  EXPECT_EQ(window_.open, 0);
  // An empty text shows a single space and still waits.
  in_ = Game_Interpreter();
  Start(CommandBuilder().Add(101, {}, {""}).Add(0));
  Frame();
  EXPECT_EQ(gGameRunState.messageText, " ");
  EXPECT_EQ(in_.messageWait, 1);
}

TEST_F(MessageWindowTest, GoldenCursorInBothLayouts) {
  gGameSystem.textWaitCursorX = 160;
  gGameSystem.textWaitCursorY = 70;
  for (int32_t y : {-1, 100}) {
    SCOPED_TRACE(y);
    gGameSystem.messageBoxY = y;
    gGameSystem.messageBoxX = y == -1 ? -1 : 24;
    ResetRunState();
    gGameRunState.mainState = 1;
    in_ = Game_Interpreter();
    window_.Close();
    Start(CommandBuilder().Add(101, {}, {"The \\c[1]gate\\c[0] is shut.\nNo one may pass."}).Add(0));
    for (int32_t f = 0; f < 40; ++f) Frame();
    ASSERT_EQ(window_.cursorShown, 1);
    EXPECT_EQ(CompareWithGolden(*BackBuffer(), y == -1 ? "message_window" : "message_window_placed"), "");
  }
}

}  // namespace
