// The typed string input end to end: the string operation opens a platform
// field, the headless input script types into it and confirms or cancels,
// the interpreter stores the text; the field's editing keys; its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/commands/string_input.h"
#include "interpreter/game_interpreter.h"
#include "platform/backend.h"
#include "platform/devices.h"
#include "platform/input_script.h"
#include "platform/key_input.h"
#include "platform/platform.h"
#include "platform/renderer.h"
#include "presentation/font_cache.h"
#include "state/game_system.h"
#include "state/input_state.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/window_images.h"

namespace {

constexpr int32_t kStr0 = 3000000;
constexpr int32_t kCancelAllowed = 0x1000;
constexpr int32_t kStartWithTarget = 0x2000;

// Shifts the operation number into the second byte so the low byte stays free. Cases OR a small
// value and the flags into it, e.g. Op(1) | 3 | kCancelAllowed = 0x100 | 3 | 0x1000 = 0x1103.
int32_t Op(int32_t op) { return op << 8; }

class StringInputTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gFrameSpeed = 1;
    gInput = InputState{};
    PlatformHeadlessResetDevices();
    // Script frame numbers are counted from this present count, so events land relative to the
    // test's start rather than to earlier tests.
    base_ = PlatformHeadlessPresentCount();
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gInput = InputState{};
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }

  // Adds base_ to each event's frame, so "2 text X" fires two presents after base_. The ASSERT
  // only leaves this helper on failure, not the calling test.
  void Script(const std::string& script) {
    std::string shifted;
    for (const InputScriptEvent& e : ParseInputScript(script, nullptr)) {
      shifted += std::to_string(e.frame + base_) + " " + e.kind;
      for (const std::string& a : e.args) shifted += " " + a;
      shifted += "\n";
    }
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(shifted));
  }
  // Steps in main-loop order: process messages, read input, clear the per-frame command count, run
  // the interpreter, then present the frame, which advances the count the script is timed against.
  void Frame() {
    PlatformProcessMessages();
    gInput.Update();
    gGameRunState.frameCommandCount = 0;
    in_.Update();
    PlatformFlipScreen();
  }
  void Start(int32_t option) {
    // A one-command list: command 122 with the target, the option and 20 as its parameters.
    list_ = CommandBuilder().Add(122, {kStr0, option, 20}).Build();
    in_.BeginCommands(&list_);
  }

  std::vector<EventCommand> list_;
  Game_Interpreter in_;
  int32_t base_ = 0;
};

TEST_F(StringInputTest, ScriptedTextIsStoredAndEscapeRestoresTheStartingText) {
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
      {"the field starts with the target's text", Op(0) | 3 | kStartWithTarget, "2 text !\n4 tap ENTER\n",
       "Name:!", 0},
      {"Escape restores the starting text", Op(1) | 3 | kCancelAllowed, "2 text X\n4 tap ESC\n", "Name:", -1},
      {"editing keys", Op(0) | 3, "2 text abc\n3 tap BACK\n5 tap LEFT\n7 text Z\n9 tap ENTER\n", "aZb", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStringVariable(kStr0, nullptr, "Name:");
    // Taken again for each case because the previous case's frames have already advanced the
    // present count.
    base_ = PlatformHeadlessPresentCount();
    Script(c.script);
    Start(c.option);
    Frame();
    EXPECT_NE(in_.stringInputHandle, 0);
    EXPECT_EQ(gGameRunState.stringInputOpen, 1);
    EXPECT_EQ(gGameSystem.keyboardInputResult, 1);
    // At most 12 frames, stopping once the field closes; the latest scripted event, at frame 9,
    // fits inside this.
    for (int32_t f = 0; f < 12 && in_.stringInputHandle != 0; ++f) Frame();
    EXPECT_EQ(in_.stringInputHandle, 0);
    EXPECT_EQ(GetStringVariable(kStr0), c.stored);
    EXPECT_EQ(gGameSystem.keyboardInputResult, c.result);
    EXPECT_EQ(gGameRunState.stringInputOpen, 0);
    // Resets the interpreter and devices so the next case starts with no open field or pending
    // script.
    in_ = Game_Interpreter();
    PlatformHeadlessResetDevices();
  }
}

// In the editing case, BACK turns "abc" into "ab", LEFT puts the cursor between a and b, and Z is
// inserted there, giving "aZb".
TEST_F(StringInputTest, FieldLimitsAndPaste) {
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
  // Served again with the keys released, so the check runs after the combination has ended; one
  // paste adds "xy" exactly once.
  ServeKeyInputs();
  EXPECT_EQ(PlatformGetKeyInputText(field), "abxy");
  PlatformDeleteKeyInput(field);
  EXPECT_EQ(PlatformGetKeyInputState(field), -1);
}

TEST_F(StringInputTest, TheInnermostOpenInputIsDrawnAtItsPlace) {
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
      // Alpha is masked off, so only non-black colour counts as lit. The lit band is 20 rows from
      // stringInputY and starts at stringInputX.
      if ((bb->At(x, y) & 0xFFFFFFu) == 0) continue;
      (x >= 40 && y >= 30 && y < 50 ? lit : outside) += 1;
    }
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(outside, 0);
  // Deleted and zeroed here so TearDown's interpreter reset does not leave a live handle behind.
  PlatformDeleteKeyInput(child->stringInputHandle);
  child->stringInputHandle = 0;
}

TEST_F(StringInputTest, ASnapshotOfTheSystemStateCarriesNoInput) {
  gGameSystem.mainInterpreter.stringInputHandle = PlatformMakeKeyInput(20, 0, 0, 0, 0, 0);
  const Game_System copy = gGameSystem;
  // The copy has handle 0, but the original still holds its field, so it is deleted and cleared by
  // hand.
  EXPECT_EQ(copy.mainInterpreter.stringInputHandle, 0);
  PlatformDeleteKeyInput(gGameSystem.mainInterpreter.stringInputHandle);
  gGameSystem.mainInterpreter.stringInputHandle = 0;
}

}  // namespace
