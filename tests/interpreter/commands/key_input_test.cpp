// The key-input commands: reading each input source into a variable, the
// wait for a press, simulated input and the key-input permissions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "input/input_state.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/interpreter_run.h"
#include "platform/backends/backend.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"

namespace {

// Variable ids that receive read results; kVar1 also serves as an indirect argument in the
// simulated-input test.
constexpr int32_t kVar0 = 2000000;
constexpr int32_t kVar1 = 2000001;
// Option bit that turns a read into a wait for a new press; the read tests never set it, so
// keyWait stays 0 there.
constexpr int32_t kWait = 0x80;
// Option bit that limits a read to the single code in the operand.
constexpr int32_t kSingle = 0x1000;

// Puts the input source into the option's bits from 8 up, so Mode(3) is 0x300 and the low byte
// stays free for sub-options.
int32_t Mode(int32_t mode) { return mode << 8; }

class KeyInputCommandTest : public VariablesTest {
 protected:
  // gInput is global, so it is reset on both sides of each test.
  void SetUp() override {
    VariablesTest::SetUp();
    gInput = InputState{};
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gInput = InputState{};
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }

  // Runs one command as the interpreter's current line.
  CommandResult Run(int32_t code, std::vector<int32_t> args) {
    list_ = CommandBuilder().Add(code, std::move(args)).Build();
    in_.BeginCommands(&list_);
    in_.currentCommand = &list_[0];
    // Code 123 is dispatched with Done as its third argument and every other code with Continue.
    return RunInputCommand(in_, code, code == 123 ? CommandResult::Done : CommandResult::Continue);
  }

  std::vector<EventCommand> list_;
  Game_Interpreter in_;
};

// One read: prepare sets up gInput, then the command with option and operand must store expected
// into kVar0.
struct ReadCase {
  const char* name;
  int32_t option;
  int32_t operand;  // args[3]
  std::function<void(InputState&)> prepare;
  int32_t expected;
};

TEST_F(KeyInputCommandTest, EachModeReadsItsSourceAtOnce) {
  const std::vector<ReadCase> cases = {
      {"basic: nothing held stores 0", 0x70, 0, [](InputState&) {}, 0},
      {"basic: confirm", 0x10, 0, [](InputState& in) { in.confirmHeld = 1; }, 10},
      {"basic: cancel before the direction", 0x31, 0,
       [](InputState& in) {
         // Cancel and a direction are both held with 0x31, and the expected 11 shows cancel is
         // reported first.
         in.cancelHeld = 1;
         in.dir4 = 4;
       },
       11},
      {"basic: sub not selected", 0x30, 0, [](InputState& in) { in.subHeld = 1; }, 0},
      {"basic: four-way", 1, 0, [](InputState& in) { in.dir4 = 6; }, 6},
      {"basic: eight-way", 2, 0, [](InputState& in) { in.dir8 = 9; }, 9},
      {"basic: up", 3, 0, [](InputState& in) { in.upHeld = 1; }, 8},
      {"basic: right", 6, 0, [](InputState& in) { in.rightHeld = 1; }, 6},
      {"basic: vertical", 7, 0, [](InputState& in) { in.vertCode = 2; }, 2},
      {"basic: horizontal", 8, 0, [](InputState& in) { in.horzCode = 4; }, 4},
      {"keyboard: first key", Mode(1), 0, [](InputState& in) { in.keys[30] = 1; }, 130},
      {"keyboard: Space is not scanned", Mode(1), 0, [](InputState& in) { in.keys[57] = 1; }, 0},
      {"keyboard: a single code", Mode(1) | kSingle, 128, [](InputState& in) { in.keys[28] = 1; }, 128},
      {"keyboard: Space as a single code", Mode(1) | kSingle, 157, [](InputState& in) { in.keys[57] = 1; }, 157},
      {"keyboard: another key than the code", Mode(1) | kSingle, 128, [](InputState& in) { in.keys[30] = 1; }, 0},
      {"pad: lowest button", Mode(2), 0, [](InputState& in) { in.padButtons = 0x40 | 0x20; }, 302},
      {"pad: a single button", Mode(2) | kSingle, 303, [](InputState& in) { in.padButtons = 0x60; }, 303},
      {"pad: code out of range", Mode(2) | kSingle, 999, [](InputState& in) { in.padButtons = 0x10; }, 301},
      {"mouse: selected button", Mode(3) | 0x60, 0, [](InputState& in) { in.mouseRightHeld = 1; }, 21},
      {"mouse: unselected button", Mode(3) | 0x40, 0, [](InputState& in) { in.mouseLeftHeld = 1; }, 0},
      {"mouse: x", Mode(3) | 1, 0, [](InputState& in) { in.mouseX = 55; }, 55},
      {"mouse: wheel", Mode(3) | 3, 0, [](InputState& in) { in.wheel = -2; }, -2},
      {"analog: left y", Mode(4) | 1, 0, [](InputState& in) { in.leftStickY = -300; }, -300},
      {"analog: left angle up", Mode(4) | 3, 0, [](InputState& in) { in.leftStickY = -1000; }, 2700},
      {"analog: left angle at rest", Mode(4) | 3, 0, [](InputState&) {}, 0},
      {"analog: right distance", Mode(4) | 8, 0,
       [](InputState& in) {
         // A 600 by 800 right-stick offset has a length of 1000, the stored distance.
         in.rightStickX = 600;
         in.rightStickY = 800;
       },
       1000},
      {"analog: right trigger", Mode(4) | 10, 0, [](InputState& in) { in.rightTrigger = -1; }, -1},
      {"analog: Z axis", Mode(4) | 11, 0, [](InputState& in) { in.axisZ = 77; }, 77},
      {"analog: raw Rz", Mode(4) | 14, 0, [](InputState& in) { in.rawAxisRz = -12; }, -12},
      {"hat: up-right as up", Mode(5) | 3, 0, [](InputState& in) { in.hatRaw = 4500; }, 8},
      {"hat: up-right as right", Mode(5) | 6, 0, [](InputState& in) { in.hatRaw = 4500; }, 6},
      {"hat: up-right is not down", Mode(5) | 4, 0, [](InputState& in) { in.hatRaw = 4500; }, 0},
      {"hat: eight-way", Mode(5) | 2, 0, [](InputState& in) { in.hatRaw = 22500; }, 1},
      {"hat: four-way resolved", Mode(5) | 1, 0,
       [](InputState& in) {
         // With four-way selected the resolved hat value of 9000 decides, giving 6, although the
         // raw 4500 would read as up-right.
         in.hatRaw = 4500;
         in.hatResolved = 9000;
       },
       6},
      {"hat: centred", Mode(5) | 3, 0, [](InputState& in) { in.hatRaw = -1; }, 0},
      {"hat: vertical", Mode(5) | 7, 0, [](InputState& in) { in.hatRaw = 13500; }, 2},
      {"touch: none", Mode(6) | 1, 0, [](InputState&) {}, -1},
      {"touch: negative index", Mode(6) | 1, -1, [](InputState&) {}, -1},
      {"unknown mode", Mode(9), 0, [](InputState& in) { in.confirmHeld = 1; }, 0},
  };
  // Keyboard codes are 100 plus the scan code (keys[30] gives 130, Space at 57 gives 157 only as a
  // single code); pad bits 0x10, 0x20 and 0x40 give 301, 302 and 303, the lowest set bit winning;
  // an unknown mode stores 0 even with confirm held.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    gInput = InputState{};
    c.prepare(gInput);
    // The variable is preset to 12345 so a read that stores 0 can be told apart from one that
    // stores nothing.
    SetVariable(kVar0, 12345);
    EXPECT_EQ(Run(123, {kVar0, c.option, c.operand}), CommandResult::Done);
    EXPECT_EQ(GetVariable(kVar0), c.expected);
    EXPECT_EQ(in_.keyWait, 0);
  }
}

TEST_F(KeyInputCommandTest, TouchPointsInGameScreenPixels) {
  // Touch positions are divided by the pixel scale of 2 and clamped: x 700 becomes 350 and is
  // clamped to 320, y 100 becomes 50, y -8 becomes -4 and is clamped to 0; a touch index past the
  // two scripted touches stores -1.
  gPixelScale = 2;
  PlatformHeadlessLoadInputScript("0 touch+ -9 700 100\n0 touch+ 4 30 -8\n");
  // Feeds the scripted touches into the input state before the reads run.
  PlatformProcessMessages();
  const std::vector<std::pair<std::vector<int32_t>, int32_t>> cases = {
      {{kVar0, Mode(6) | 1, 0}, 320},  // clamped to the game screen
      {{kVar0, Mode(6) | 2, 0}, 50},  {{kVar0, Mode(6) | 3, 0}, 9},
      {{kVar0, Mode(6) | 2, 1}, 0},   {{kVar0, Mode(6) | 1, 2}, -1},
  };
  for (const auto& [args, expected] : cases) {
    Run(123, args);
    EXPECT_EQ(GetVariable(kVar0), expected) << args[1] << " " << args[2];
  }
}

// Each case starts a wait, then feeds one input state per step to WaitForKeyInput; a step whose
// stored value is 0 must leave the wait running.
TEST_F(KeyInputCommandTest, AWaitEndsWithTheFirstNewPress) {
  struct Step {
    std::function<void(InputState&)> input;
    int32_t stored;  // 0 = still waiting
  };
  struct Case {
    const char* name;
    int32_t option;
    std::function<void(InputState&)> atStart;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"keyboard: a key held at the start does not count",
       Mode(1) | kWait,
       [](InputState& in) { in.keys[44] = 1; },
       {{[](InputState& in) {
           // The start key is still held and also set in prevKeys, so it is not a new press; the
           // wait ends only when key 45 is newly held, storing 145.
           in.keys[44] = 1;
           in.prevKeys[44] = 1;
         },
         0},
        {[](InputState& in) {
           in.keys[44] = 1;
           in.prevKeys[44] = 1;
           in.keys[45] = 1;
         },
         145}}},
      {"pad: the button held at the start does not count",
       Mode(2) | kWait,
       [](InputState& in) { in.padButtons = 0x10; },
       {{[](InputState& in) { in.padButtons = 0x10; }, 0},
        {[](InputState& in) { in.padButtons = 0x30; }, 0},  // the lowest is still the old one
        {[](InputState& in) { in.padButtons = 0; }, 0},
        {[](InputState& in) { in.padButtons = 0x20; }, 302}}},
      {"basic: confirm must be newly pressed",
       0x10 | kWait,
       [](InputState&) {},
       {{[](InputState& in) { in.confirmHeld = 1; }, 0},
        {[](InputState& in) {
           // confirmHeld alone does not end the wait; confirmPressed must be set as well.
           in.confirmHeld = 1;
           in.confirmPressed = 1;
         },
         10}}},
      {"basic: four-way takes the repeating value",
       1 | kWait,
       [](InputState&) {},
       {{[](InputState& in) { in.dir4 = 8; }, 0}, {[](InputState& in) { in.dir4Repeat = 8; }, 8}}},
      {"basic: up held with a four-way repeat",
       3 | kWait,
       [](InputState&) {},
       {{[](InputState& in) { in.upHeld = 1; }, 0},
        {[](InputState& in) {
           // Up held together with a four-way repeat of 4 stores the up value 8, not the repeat's
           // direction.
           in.upHeld = 1;
           in.dir4Repeat = 4;
         },
         8}}},
      {"touch: no touch ends the wait at once", Mode(6) | 1 | kWait, [](InputState&) {}, {{[](InputState&) {}, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gInput = InputState{};
    c.atStart(gInput);
    SetVariable(kVar0, 0);
    Run(123, {kVar0, c.option, 0});
    // The wait bit makes the read start a wait instead of storing at once.
    ASSERT_EQ(in_.keyWait, 1);
    // Advances the line as the dispatcher does after the command, before the wait is polled.
    in_.line += 1;  // the dispatcher moves on past the command
    for (size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      gInput = InputState{};
      c.steps[k].input(gInput);
      WaitForKeyInput(in_);
      EXPECT_EQ(GetVariable(kVar0), c.steps[k].stored);
      EXPECT_EQ(in_.keyWait, c.steps[k].stored == 0 ? 1 : 0);
    }
  }
}

TEST_F(KeyInputCommandTest, AnOpenStringInputStopsTheWaitMode) {
  // While a string input result is open, the read stores nothing, so the 7 survives, and
  // keyWaitMode is reset to 0.
  gGameSystem.keyboardInputResult = 1;
  in_.keyWaitMode = 3;
  gInput.confirmHeld = 1;
  SetVariable(kVar0, 7);
  Run(123, {kVar0, 0x10, 0});
  EXPECT_EQ(GetVariable(kVar0), 7);
  EXPECT_EQ(in_.keyWaitMode, 0);
}

TEST_F(KeyInputCommandTest, SimulatedInputSetsTheVirtualFieldsOfTheNextUpdate) {
  SetVariable(kVar1, 40);
  // The low byte 0xF7 sets the three button fields and all four directions for the next update.
  Run(125, {0x000000F7});
  EXPECT_EQ(gInput.virtualConfirm + gInput.virtualCancel + gInput.virtualSub, 3);
  EXPECT_EQ(gInput.virtualUp + gInput.virtualDown + gInput.virtualLeft + gInput.virtualRight, 4);
  // A code of 50 becomes scan 0 like code 100, 144 maps to 44, 400 is clamped to 255, and kVar1 is
  // read as the variable holding 40, which also lands on scan 0.
  const std::vector<std::pair<int32_t, size_t>> keys = {{50, 0}, {144, 44}, {400, 255}, {kVar1, 0}};
  for (const auto& [code, scan] : keys) {
    gInput = InputState{};
    Run(125, {0x10000000, code});
    EXPECT_EQ(gInput.virtualKeys[scan], 1) << code;
  }
  gInput = InputState{};
  SetVariable(kVar1, 33);
  // 0x1F sets all three mouse buttons; x is taken from the value of kVar1, y is the literal 44,
  // and the wheel is set as well.
  Run(125, {0x2000001F, kVar1, 44});
  EXPECT_EQ(gInput.virtualMouseLeft + gInput.virtualMouseRight + gInput.virtualMouseMiddle, 3);
  EXPECT_EQ(gInput.virtualMouseX, 33);
  EXPECT_EQ(gInput.virtualMouseY, 44);
  EXPECT_EQ(gInput.virtualWheelSet, 1);
  EXPECT_EQ(gInput.virtualWheel, 33);
  gInput = InputState{};
  // This group with its low bit set leaves the virtual confirm field at 0.
  Run(125, {0x30000001});
  EXPECT_EQ(gInput.virtualConfirm, 0);
}

TEST_F(KeyInputCommandTest, PermissionsPerKeyGroup) {
  // Direction keys for events only: the player's own steps may not use them.
  Run(126, {0x000001F0});
  for (InputAction a : {kInputUp, kInputDown, kInputLeft, kInputRight}) {
    EXPECT_EQ(gInput.actionAllowed[a], 1);
    EXPECT_EQ(gInput.playerAllowed[a], 0);
  }
  EXPECT_EQ(gInput.playerAllowed[kInputConfirm], 1);
  // 0x301 denies confirm to both events and the player; 0x006 then allows cancel and sub.
  Run(126, {0x00000301});
  EXPECT_EQ(gInput.actionAllowed[kInputConfirm], 0);
  EXPECT_EQ(gInput.playerAllowed[kInputConfirm], 0);
  Run(126, {0x00000006});
  EXPECT_EQ(gInput.actionAllowed[kInputCancel], 1);
  EXPECT_EQ(gInput.playerAllowed[kInputSub], 1);

  // Only the clamped key changes; key 1 keeps its permission.
  Run(126, {0x10000100, 50});  // clamped to code 100, scan code 0
  EXPECT_EQ(gInput.keyAllowed[0], 0);
  EXPECT_EQ(gInput.keyAllowed[1], 1);
  // A negative code reaches every key, shown here by key 200.
  Run(126, {0x10000100, -1});
  EXPECT_EQ(gInput.keyAllowed[200], 0);
  Run(126, {0x10000000, 400});
  EXPECT_EQ(gInput.keyAllowed[255], 1);
  Run(126, {0x10000101});
  EXPECT_EQ(gInput.mouseAllowed, 0);
  Run(126, {0x10000102});
  EXPECT_EQ(gInput.padAllowed, 0);
  // 0x003 allows the mouse and pad again and restores the keys denied by the -1 command.
  Run(126, {0x10000003});
  EXPECT_EQ(gInput.mouseAllowed, 1);
  EXPECT_EQ(gInput.padAllowed, 1);
  EXPECT_EQ(gInput.keyAllowed[200], 1);
}

}  // namespace
