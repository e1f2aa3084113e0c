// The choice window with the choices command: the cursor over a list with an
// empty line, wrapping, the cancel, option and close-request results, a
// message held for its choice, the fade, an empty list, and golden images of
// a message with its choice in the newer and the older layout.
#include "presentation/choice_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interpreter/interpreter_run.h"
#include "platform/golden_compare.h"
#include "presentation/window_fixture.h"

namespace {

constexpr int32_t kChoicesCode = 102;

// The choices command's option word: count, cancel field (cancel result +
// 2; 1 = no cancel), option bits.
int32_t Choices(int32_t count, int32_t cancelField, int32_t options = 0) {
  return count | (cancelField << 4) | (options << 8);
}

class ChoiceWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    message_.LoadWindowImage();
    choice_.LoadCursorImage();
    gGameSystem.choiceMarginX = 8;
    gGameSystem.choiceMarginY = 6;
  }

  // One frame as the frame update runs it; keys set by `keys` are pressed
  // in this frame only.
  void Frame(const std::function<void(InputState&)>& keys = nullptr) {
    if (keys) keys(gInput);
    RunInterpreterFrame(in_);
    choice_.Update();
    message_.Update();
    PlatformClearDrawTargetAll();
    message_.Draw();
    choice_.Draw();
    gInput = InputState{};
  }
  // Frames until the choice takes input (at most 30).
  void UntilInput() {
    for (int32_t f = 0; f < 30 && gGameRunState.choiceWindowValue < 0; ++f) Frame();
    ASSERT_GE(gGameRunState.choiceWindowValue, 0);
  }
  // The branch slot the choice fills (indent 0).
  int32_t Result() const { return in_.GetBranchState(0); }

  Game_MessageWindow message_;
  Game_ChoiceWindow choice_;
};

TEST_F(ChoiceWindowTest, CursorSkipsTheEmptyChoiceAndWraps) {
  Start(CommandBuilder().Add(kChoicesCode, {Choices(3, 1)}, {"A", "", "C"}));
  UntilInput();
  EXPECT_EQ(choice_.cursorIndex, 0);
  EXPECT_EQ(choice_.text.lineHeights.size(), 3u);
  EXPECT_EQ(choice_.text.lineHeights[1], 0);  // the empty choice takes no space
  Frame([](InputState& in) { in.dir4Repeat = 2; });
  EXPECT_EQ(choice_.cursorIndex, 2);  // down skipped the empty line
  Frame([](InputState& in) { in.dir4Repeat = 2; });
  EXPECT_EQ(choice_.cursorIndex, 0);  // and wrapped
  Frame([](InputState& in) { in.dir4Repeat = 8; });
  EXPECT_EQ(choice_.cursorIndex, 2);  // up wraps to the last
  EXPECT_EQ(gGameRunState.choiceWindowValue, 2);
  EXPECT_EQ(in_.messageWait, 1);
  Frame([](InputState& in) { in.confirmPressed = 1; });
  EXPECT_EQ(in_.messageWait, 0);
  EXPECT_EQ(Result(), 4);  // choice 2, + 2
  EXPECT_TRUE(gGameRunState.choiceText.empty());
  EXPECT_EQ(gGameRunState.windowOpen, 0);
}

TEST_F(ChoiceWindowTest, CancelOptionAndCloseResults) {
  struct Case {
    const char* name;
    int32_t option;
    std::function<void(InputState&)> keys;
    int32_t closeRequest;
    int32_t result;  // -1 = still open
  };
  const Case cases[] = {
      {"cancel gives the cancel result", Choices(2, 3), [](InputState& in) { in.cancelPressed = 1; }, 0, 3},
      {"no cancel without a cancel result", Choices(2, 1), [](InputState& in) { in.cancelPressed = 1; }, 0, -1},
      {"left with option bit 1", Choices(2, 1, 1), [](InputState& in) { in.leftPressed = 1; }, 0, 100},
      {"left without it", Choices(2, 1, 2), [](InputState& in) { in.leftPressed = 1; }, 0, -1},
      {"right with option bit 2", Choices(2, 1, 2), [](InputState& in) { in.rightPressed = 1; }, 0, 101},
      {"close request with option bit 4", Choices(2, 1, 4), nullptr, 1, 102},
      {"close request without it keeps the cursor", Choices(2, 1), nullptr, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRunState();
    gGameRunState.mainState = 1;
    in_ = Game_Interpreter();
    choice_.Close();
    Start(CommandBuilder().Add(kChoicesCode, {c.option}, {"Yes", "No"}));
    UntilInput();
    gGameRunState.choiceCloseRequest = static_cast<uint8_t>(c.closeRequest);
    Frame(c.keys);
    if (c.result < 0) {
      EXPECT_EQ(in_.messageWait, 1);
      EXPECT_FALSE(gGameRunState.choiceText.empty());
    } else {
      EXPECT_EQ(in_.messageWait, 0);
      EXPECT_EQ(Result(), c.result);
    }
  }
}

TEST_F(ChoiceWindowTest, AMessageHeldForItsChoiceClosesWithIt) {
  Start(CommandBuilder().Add(101, {}, {"Pick one"}).Add(kChoicesCode, {Choices(2, 1)}, {"Yes", "No"}).Add(0));
  Frame();
  EXPECT_EQ(gGameRunState.choicesWithMessage, 1);
  EXPECT_EQ(in_.line, 2);  // past the choices command: on its first case
  // While the held message is revealed the choice waits.
  Frame();
  EXPECT_EQ(gGameRunState.choiceWindowValue, -1);
  UntilInput();
  // The held message shows no cursor and ignores confirm; the choice takes it.
  EXPECT_EQ(message_.cursorShown, 0);
  Frame([](InputState& in) { in.dir4Repeat = 2; });
  Frame([](InputState& in) { in.confirmPressed = 1; });
  EXPECT_EQ(Result(), 3);
  EXPECT_EQ(in_.messageWait, 0);
  // The message closes in its update of the same frame.
  EXPECT_TRUE(gGameRunState.messageText.empty());
  EXPECT_EQ(message_.open, 0);
}

TEST_F(ChoiceWindowTest, TheFrameFadesInAfterTheStartDelay) {
  gGameSystem.showChoiceWindow = 1;
  Start(CommandBuilder().Add(kChoicesCode, {Choices(2, 1)}, {"Yes", "No"}));
  std::vector<int32_t> fades;
  for (int32_t f = 0; f < 9; ++f) {
    Frame();
    fades.push_back(choice_.fade);
  }
  // Opening frame, four frames of start delay, then 64 a frame up to 255.
  EXPECT_EQ(fades, (std::vector<int32_t>{0, 0, 0, 0, 0, 64, 128, 192, 255}));
}

TEST_F(ChoiceWindowTest, ACountBelowOneClosesWithTheCancelResult) {
  // Texts given, but a count of 0: an empty list, closed at once.
  Start(CommandBuilder().Add(kChoicesCode, {Choices(0, 3)}, {"Yes", "No"}));
  for (int32_t f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(in_.messageWait, 0);
  EXPECT_EQ(Result(), 3);
  // Every text empty: no window, the cancel case at once.
  in_ = Game_Interpreter();
  Start(CommandBuilder().Add(kChoicesCode, {Choices(2, 4)}, {"", ""}));
  Frame();
  EXPECT_EQ(in_.messageWait, 0);
  EXPECT_EQ(Result(), 4);
  EXPECT_EQ(choice_.active, 0);
}

TEST_F(ChoiceWindowTest, GoldenMessageWithChoiceInBothLayouts) {
  for (int32_t version : {320, 220}) {
    SCOPED_TRACE(version);
    gDataVersion = version;
    ResetRunState();
    gGameRunState.mainState = 1;
    in_ = Game_Interpreter();
    message_.LoadWindowImage();
    choice_.Close();
    gGameSystem.choiceBoxX = 160;
    gGameSystem.choiceBoxY = 40;
    Start(CommandBuilder()
              .Add(101, {}, {"Where to?\n\\c[2]Choose\\c[0] a road."})
              .Add(kChoicesCode, {Choices(3, 1)}, {"North", "", "South road"})
              .Add(0));
    UntilInput();
    Frame([](InputState& in) { in.dir4Repeat = 2; });
    for (int32_t f = 0; f < 4; ++f) Frame();  // the frame fades in; the cursor shows
    EXPECT_EQ(choice_.fade, 255);
    EXPECT_EQ(CompareWithGolden(*BackBuffer(), version >= 230 ? "choice_window" : "choice_window_old"), "");
  }
}

}  // namespace
