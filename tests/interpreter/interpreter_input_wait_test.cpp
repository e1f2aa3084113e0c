// The input waits of the per-frame run: an open string input held until
// it is confirmed, cancelled or ended, and a waiting key input; the typed
// string input end to end (the string operation opens a platform field, the
// input script types into it, the interpreter stores the text), the field's
// editing keys and its drawing. Keys come
// from the headless back end's input script through the input state,
// played frame by frame; the text-input field is a headless platform field
// whose text and state the test sets through its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "interpreter/commands/string_input.h"
#include "interpreter/interpreter_run.h"
#include "platform/backends/backend.h"
#include "platform/backends/input_script.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"
#include "platform/text/fonts.h"
#include "platform/window/devices.h"
#include "platform/window/key_input.h"
#include "platform/window/window.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/input_scripts.h"
#include "support/writers/window_images.h"

namespace {

constexpr int32_t kProbe = 141;
constexpr int32_t kStr0 = 3000000;
constexpr int32_t kCancelAllowed = 0x1000;
constexpr int32_t kStartWithTarget = 0x2000;

int32_t Op(int32_t op) { return op << 8; }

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
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(ShiftInputScript(script, scriptBase_)));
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
    RunInterpreterFrame(in_);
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
  EXPECT_EQ(GetStringVariable(kStr0),
            "Name: a\x01\x02\x01"
            "bc");
  EXPECT_EQ(in_.stringInputHandle, 0);
  EXPECT_EQ(gGameRunState.stringInputOpen, 0);
  EXPECT_EQ(gGameSystem.keyboardInputResult, 0);
  EXPECT_EQ(PlatformGetKeyInputState(handle_), -1);  // the field was deleted
  EXPECT_EQ(TakeReports().size(), 1u);               // the next command runs in the same frame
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
    RunInterpreterFrame(in_);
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

TEST_F(InputWaitTest, ScriptedTextIsStoredAndEscapeRestoresTheStartingText) {
  struct Case {
    const char* name;
    int32_t option;
    const char* script;
    const char* stored;
    int32_t result;
  };
  const Case cases[] = {
      {"typed and confirmed", Op(0) | 3, "2 text Hero of the West\n5 tap ENTER\n", "Hero of the West", 0},
      {"appended to the target's text", Op(1) | 3, "2 text X\n4 tap ENTER\n", "Name:X", 0},
      {"the field starts with the target's text", Op(0) | 3 | kStartWithTarget, "2 text !\n4 tap ENTER\n", "Name:!", 0},
      {"Escape restores the starting text", Op(1) | 3 | kCancelAllowed, "2 text X\n4 tap ESC\n", "Name:", -1},
      {"editing keys", Op(0) | 3, "2 text abc\n3 tap BACK\n5 tap LEFT\n7 text Z\n9 tap ENTER\n", "aZb", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStringVariable(kStr0, nullptr, "Name:");
    scriptBase_ = PlatformHeadlessPresentCount();
    LoadScript(c.script);
    list_ = CommandBuilder().Add(122, {kStr0, c.option, 20}).Build();
    in_.BeginCommands(&list_);
    Frame();
    EXPECT_NE(in_.stringInputHandle, 0);
    EXPECT_EQ(gGameRunState.stringInputOpen, 1);
    EXPECT_EQ(gGameSystem.keyboardInputResult, 1);
    for (int32_t f = 0; f < 12 && in_.stringInputHandle != 0; ++f) Frame();
    EXPECT_EQ(in_.stringInputHandle, 0);
    EXPECT_EQ(GetStringVariable(kStr0), c.stored);
    EXPECT_EQ(gGameSystem.keyboardInputResult, c.result);
    EXPECT_EQ(gGameRunState.stringInputOpen, 0);
    in_ = Game_Interpreter();
    PlatformHeadlessResetDevices();
  }
}

TEST_F(InputWaitTest, FieldLimitsAndPaste) {
  const int32_t field = PlatformMakeKeyInput(5, 0, 0, 0, 0, 0);
  PlatformActivateKeyInput(field);
  DeviceState& d = Devices();
  // Never more than the length, never half a character.
  d.typedText = "ab\xE3\x81\x82\xE3\x81\x84";
  ServeKeyInputs();
  EXPECT_EQ(PlatformGetKeyInputText(field), "ab\xE3\x81\x82");
  // Control characters are not typed; Escape does not cancel this field.
  PlatformSetKeyInputText("", field);
  d.typedText = "a\x01\tb";
  d.keys[1] = 1;
  ServeKeyInputs();
  d.keys[1] = 0;
  EXPECT_EQ(PlatformGetKeyInputText(field), "ab");
  EXPECT_EQ(PlatformGetKeyInputState(field), kKeyInputTyping);
  // Ctrl+V pastes the clipboard's first line breaks dropped.
  PlatformSetClipboardText("x\ny");
  d.keys[29] = 1;
  d.keys[47] = 1;
  ServeKeyInputs();
  d.keys[29] = d.keys[47] = 0;
  ServeKeyInputs();
  EXPECT_EQ(PlatformGetKeyInputText(field), "abxy");
  PlatformDeleteKeyInput(field);
  EXPECT_EQ(PlatformGetKeyInputState(field), -1);
}

TEST_F(InputWaitTest, TheInnermostOpenInputIsDrawnAtItsPlace) {
  PlatformSetScreenMode(160, 80);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetBlendMode(0, 255);
  PlatformClearDrawTargetAll();
  const DbTestType colours = MakeTextColourType();
  gSystemDatabase.typeData[12] = colours.data;
  gSystemDatabase.layoutGeneration.Bump();
  PlatformSetDefaultFont("DejaVu Sans");
  PlatformSetDefaultFontSize(16);
  gGameSystem.stringInputX = 40;
  gGameSystem.stringInputY = 30;
  // The input belongs to a called common event: drawn from the top of the chain.
  Game_Interpreter* child = in_.PushChild(true);
  ASSERT_NE(child, nullptr);
  child->stringInputHandle = PlatformMakeKeyInput(20, 0, 0, 0, 0, 0);
  PlatformSetKeyInputText("Wi", child->stringInputHandle);
  DrawStringInput(in_);
  auto bb = BackBuffer();
  int32_t lit = 0, outside = 0;
  for (int32_t y = 0; y < bb->height; ++y) {
    for (int32_t x = 0; x < bb->width; ++x) {
      if ((bb->At(x, y) & 0xFFFFFFu) == 0) continue;
      (x >= 40 && y >= 30 && y < 50 ? lit : outside) += 1;
    }
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(outside, 0);
  PlatformDeleteKeyInput(child->stringInputHandle);
  child->stringInputHandle = 0;
}

TEST_F(InputWaitTest, ASnapshotOfTheSystemStateCarriesNoInput) {
  gGameSystem.mainInterpreter.stringInputHandle = PlatformMakeKeyInput(20, 0, 0, 0, 0, 0);
  const Game_System copy = gGameSystem;
  EXPECT_EQ(copy.mainInterpreter.stringInputHandle, 0);
  PlatformDeleteKeyInput(gGameSystem.mainInterpreter.stringInputHandle);
  gGameSystem.mainInterpreter.stringInputHandle = 0;
}

}  // namespace
