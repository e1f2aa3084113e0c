// The input waits of the per-frame run: an open string input held until
// it is confirmed, cancelled or ended, and a waiting key input. Keys come
// from the headless back end's input script through the input state,
// played frame by frame; the text-input field is a headless platform field
// whose text and state the test sets through its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "interpreter/game_interpreter.h"
#include "platform/devices.h"
#include "platform/key_input.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/input_script.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "state/game_system.h"
#include "state/input_state.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"

namespace {

constexpr int32_t kProbe = 141;
constexpr int32_t kStr0 = 3000000;

// Brings the active field into a state by its keys: 1 Enter, 2 Escape.
void PressFieldKey(int32_t state) {
  const int code = state == 1 ? 28 : 1;
  Devices().keys[code] = 1;
  ServeKeyInputs();
  Devices().keys[code] = 0;
  ServeKeyInputs();
}

class InputWaitTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gFrameSpeed = 1;
    gInput = InputState{};
    scriptBase_ = PlatformHeadlessPresentCount();
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gInput = InputState{};
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }

  // The script's frames count from this test's first frame.
  void LoadScript(const std::string& script) {
    std::string shifted;
    for (const InputScriptEvent& e : ParseInputScript(script, nullptr)) {
      shifted += std::to_string(e.frame + scriptBase_) + " " + e.kind;
      for (const std::string& a : e.args) shifted += " " + a;
      shifted += "\n";
    }
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(shifted));
  }

  // Opens a string input in front of a probe; its field lets Escape cancel
  // where the input may be cancelled, or where `fieldCancels` says so.
  void OpenInput(const std::string& startText, int32_t noCancel, bool fieldCancels = false) {
    list_ = CommandBuilder().Add(kProbe).Build();
    in_.BeginCommands(&list_);
    handle_ = PlatformMakeKeyInput(100, noCancel == 0 || fieldCancels ? 1 : 0, 0, 0, 0, 0);
    PlatformActivateKeyInput(handle_);
    in_.stringInputHandle = handle_;
    in_.stringInputTarget = kStr0;
    in_.stringInputText = startText;
    in_.stringInputNoCancel = noCancel;
    gGameRunState.stringInputOpen = 1;
    gGameSystem.keyboardInputResult = 1;
  }

  // One frame: the script's events of this frame reach the keyboard, the
  // input state is updated, the interpreter runs, the frame is shown.
  void Frame() {
    PlatformProcessMessages();
    gInput.Update();
    gGameRunState.frameCommandCount = 0;
    in_.Update();
    PlatformFlipScreen();
  }

  std::vector<EventCommand> list_;
  Game_Interpreter in_;
  int32_t scriptBase_ = 0;
  int32_t handle_ = -1;
};

TEST_F(InputWaitTest, TypingHoldsTheEventAndAConfirmedTextIsStoredWithItsCodesMadeSafe) {
  OpenInput("Name: ", 0);
  PlatformSetKeyInputText(std::string("a\\b") + '\x01' + "c", handle_);
  for (int32_t f = 0; f < 3; ++f) Frame();
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(in_.stringInputHandle, handle_);
  EXPECT_EQ(GetStringVariable(kStr0), "");

  PressFieldKey(1);
  Frame();
  EXPECT_EQ(GetStringVariable(kStr0), "Name: a\x01\x02\x01" "bc");
  EXPECT_EQ(in_.stringInputHandle, 0);
  EXPECT_EQ(gGameRunState.stringInputOpen, 0);
  EXPECT_EQ(gGameSystem.keyboardInputResult, 0);
  EXPECT_EQ(PlatformGetKeyInputState(handle_), -1);  // the field was deleted
  EXPECT_EQ(TakeReports().size(), 1u);  // the next command runs in the same frame
}

TEST_F(InputWaitTest, EscapeFromTheInputScriptCancelsWhereCancellingIsAllowed) {
  struct Case {
    const char* name;
    int16_t dataVersion;
    int32_t noCancel;
    bool ends;
  };
  const Case cases[] = {
      {"cancel allowed", 320, 0, true},
      {"cancel forbidden", 320, 1, false},
      {"old data always cancels", 202, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDataVersion = c.dataVersion;
    SetStringVariable(kStr0, nullptr, "");
    OpenInput("Start", c.noCancel);
    PlatformSetKeyInputText("typed", handle_);
    scriptBase_ = PlatformHeadlessPresentCount();
    LoadScript("2 tap ESC\n");
    for (int32_t f = 0; f < 2; ++f) Frame();
    EXPECT_EQ(in_.stringInputHandle, handle_);
    Frame();  // Escape goes down in this frame
    EXPECT_EQ(in_.stringInputHandle, c.ends ? 0 : handle_);
    if (c.ends) {
      EXPECT_EQ(GetStringVariable(kStr0), "Start");  // the starting text, unchanged
      EXPECT_EQ(gGameSystem.keyboardInputResult, -1);
      EXPECT_EQ(in_.stringInputNoCancel, 0);
      EXPECT_EQ(TakeReports().size(), 1u);
    } else {
      EXPECT_TRUE(TakeReports().empty());
    }
    Frame();
    in_ = Game_Interpreter();
    PlatformHeadlessResetDevices();
  }
}

TEST_F(InputWaitTest, PlatformCancelEndFlagAndAForbiddenEscapeOverAConfirmedText) {
  struct Case {
    const char* name;
    int32_t platformState;
    bool escape;
    bool end;
    const char* stored;
    int32_t result;
  };
  const Case cases[] = {
      {"cancelled by the field", 2, false, false, "S:", -1},
      {"the end flag takes the text typed so far", 0, false, true, "S:part", 0},
      // Escape may not cancel this input: a text confirmed in the same frame
      // is kept, not thrown away.
      {"forbidden Escape with a confirmed text", 1, true, false, "S:part", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenInput("S:", 1, true);
    PlatformSetKeyInputText("part", handle_);
    if (c.platformState != 0) PressFieldKey(c.platformState);
    gInput.escPressed = c.escape ? 1 : 0;
    gInput.virtualEnter = c.end ? 1 : 0;
    gGameRunState.frameCommandCount = 0;
    in_.Update();
    EXPECT_EQ(in_.stringInputHandle, 0);
    EXPECT_EQ(GetStringVariable(kStr0), c.stored);
    EXPECT_EQ(gGameSystem.keyboardInputResult, c.result);
    EXPECT_EQ(PlatformGetKeyInputState(handle_), -1);
    EXPECT_EQ(TakeReports().size(), 1u);
    in_ = Game_Interpreter();
  }
}

TEST_F(InputWaitTest, AWaitingKeyInputHoldsTheEventUntilItsCodeArrives) {
  constexpr int32_t kVar0 = 2000000;
  // Waits for a keyboard key; Z is held as the command starts.
  list_ = CommandBuilder().Add(123, {kVar0, 0x180}).Add(kProbe).Build();
  in_.BeginCommands(&list_);
  LoadScript("0 key+ Z\n3 key+ X\n");
  for (int32_t f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(in_.keyWait, 1);
  EXPECT_EQ(GetVariable(kVar0), 0);
  EXPECT_TRUE(TakeReports().empty());

  // The frame in which the code arrives ends there; the event goes on next.
  Frame();
  EXPECT_EQ(in_.keyWait, 0);
  EXPECT_EQ(GetVariable(kVar0), 145);
  EXPECT_TRUE(TakeReports().empty());
  Frame();
  EXPECT_EQ(TakeReports().size(), 1u);

  // A key-input wait mode above 0 holds the event the same way.
  in_.BeginCommands(&list_);
  in_.keyWaitMode = 2;
  Frame();
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
