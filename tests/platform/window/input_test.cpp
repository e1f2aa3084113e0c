/*
 * Drives the headless back end with input scripts and checks what the platform's keyboard, mouse,
 * touch, pad, window and message-box queries report frame by frame. The fixture's Load shifts a
 * script's frame numbers by the present count at load time, and RunTo flips frames up to a shifted
 * target and then pumps messages once, so a test reads state exactly as of a given script frame.
 * Devices are reset before and after each test so script state cannot carry across tests.
 * Standalone tests also cover script parsing errors, the scancode and key-name tables, and the
 * shot command.
 */
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/backends/backend.h"
#include "platform/backends/input_script.h"
#include "platform/images/image_codec.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "platform/window/devices.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"

namespace {

class PlatformInput : public testing::Test {
 protected:
  void SetUp() override { PlatformHeadlessResetDevices(); }
  void TearDown() override { PlatformHeadlessResetDevices(); }
  // Shows frames until `frame` frames were shown, then pumps the events.
  void RunTo(int32_t frame) {
    while (PlatformHeadlessPresentCount() < base_ + frame) PlatformFlipScreen();
    PlatformProcessMessages();
  }
  void Load(const std::string& script) {
    // Script frame 0 therefore means the frame count as it stands now, not the first frame of the
    // run.
    base_ = PlatformHeadlessPresentCount();
    // Frames in a script count from the start of the run; shift them.
    std::string shifted;
    // Parse problems are not collected here, so a bad line is dropped rather than failing the
    // test; the events are written back as text because the loader takes a script string.
    for (const auto& e : ParseInputScript(script, nullptr)) {
      shifted += std::to_string(e.frame + base_) + " " + e.kind;
      for (const auto& a : e.args) shifted += " " + a;
      shifted += "\n";
    }
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(shifted));
  }
  int32_t base_ = 0;
};

}  // namespace

TEST_F(PlatformInput, ScriptPlaysKeysMouseAndWindowEventsFrameByFrame) {
  Load(R"(# a comment line
0 key+ Z          # held from the start
0 mouse 10 20
2 key- Z
2 tap ENTER
2 key+ #200       # up arrow by its code
3 button+ left
3 wheel -2
4 active 0
5 close
)");
  uint8_t keys[256];
  RunTo(0);
  PlatformGetKeyboardState(keys);
  // 0x2C is 44, the code the key map gives Z.
  EXPECT_EQ(keys[0x2C], 1);
  int32_t x, y;
  PlatformGetMousePosition(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  RunTo(1);
  PlatformGetKeyboardState(keys);
  EXPECT_EQ(keys[0x2C], 1);
  RunTo(2);
  PlatformGetKeyboardState(keys);
  EXPECT_EQ(keys[0x2C], 0);
  // 28 is ENTER and 200 the code named by "#200".
  EXPECT_EQ(keys[28], 1);
  EXPECT_EQ(keys[200], 1);
  RunTo(3);
  PlatformGetKeyboardState(keys);
  EXPECT_EQ(keys[28], 0);  // the tap lasted one frame
  EXPECT_EQ(PlatformGetMouseButtons(), kPlatformMouseLeft);
  // Argument 0 reads the wheel without clearing it and argument 1 reads and clears, hence -2, -2,
  // then 0.
  EXPECT_EQ(PlatformGetMouseWheel(0), -2);
  EXPECT_EQ(PlatformGetMouseWheel(1), -2);
  EXPECT_EQ(PlatformGetMouseWheel(1), 0);
  EXPECT_EQ(PlatformIsWindowActive(), 1);
  RunTo(4);
  EXPECT_EQ(PlatformIsWindowActive(), 0);
  EXPECT_EQ(PlatformIsCloseRequested(0), 0);
  while (PlatformHeadlessPresentCount() < base_ + 5) PlatformFlipScreen();
  EXPECT_EQ(PlatformProcessMessages(), -1);
  // Reading with 1 clears the request, so the following read with 0 sees none.
  EXPECT_EQ(PlatformIsCloseRequested(1), 1);
  EXPECT_EQ(PlatformIsCloseRequested(0), 0);
}

TEST_F(PlatformInput, BadScriptLinesAreReportedAndSkipped) {
  std::vector<std::string> problems;
  // Of six lines only "2 key+ z" parses, lower-case names being accepted; the other five (unknown
  // key, non-numeric frame, mouse without y, negative frame, axis value 40000) each add one
  // problem.
  auto events =
      ParseInputScript("0 key+ NOSUCHKEY\nx key+ Z\n1 mouse 5\n-1 close\n2 key+ z\n3 padaxis lx 40000\n", &problems);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].frame, 2);
  EXPECT_EQ(problems.size(), 5u);
  testing::internal::CaptureStderr();
  // The loader rejects the whole script on an unknown kind and names the line, counted from 1, on
  // standard error.
  EXPECT_FALSE(PlatformHeadlessLoadInputScript("0 jump\n"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "varn-player: input script: cannot read line 1: 0 jump\n");
}

TEST_F(PlatformInput, ScriptAnswersMessageBoxesAndPlaysTouches) {
  // The queued "answer no" is used by the next message box, which then returns without waiting.
  Load("0 answer no\n0 touch+ 7 30 40\n1 touch- 7\n");
  RunTo(0);
  EXPECT_EQ(PlatformGetTouchCount(), 1);
  int32_t x, y, id;
  EXPECT_EQ(PlatformGetTouchPoint(0, &x, &y, &id), 0);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(id, 7);
  // Index 1 is past the only touch, so the call fails with -1.
  EXPECT_EQ(PlatformGetTouchPoint(1, &x, &y), -1);
  MessageBoxCatcher boxes;
  EXPECT_EQ(PlatformMessageBox("q", "c", PlatformMessageBoxButtons::YesNo), PlatformMessageBoxAnswer::No);
  EXPECT_EQ(boxes.Take().size(), 1u);
  RunTo(1);
  EXPECT_EQ(PlatformGetTouchCount(), 0);
}

TEST_F(PlatformInput, PadsBecomeTheTwoRecordsByType) {
  // With no pad scripted yet, every pad query fails or reports no buttons.
  EXPECT_EQ(PlatformGetJoypadType(1), -1);
  EXPECT_EQ(PlatformIsJoypadXInput(4097), -1);
  EXPECT_EQ(PlatformGetJoypadButtons(1), 0);
  PlatformJoypadXInputState xs;
  EXPECT_EQ(PlatformGetJoypadXInputState(1, &xs), -1);

  Load(
      "0 pad xbox360\n0 padbutton+ a\n0 padbutton+ down\n0 padbutton+ right\n0 padaxis lt 32767\n"
      "0 padaxis ly -32767\n0 padaxis rx 16384\n");
  RunTo(0);
  EXPECT_EQ(PlatformGetJoypadType(4097), kPlatformPadXbox360);
  EXPECT_EQ(PlatformIsJoypadXInput(4097), 1);
  // Down, right and up (the stick) plus button 1 (A).
  EXPECT_EQ(PlatformGetJoypadButtons(1), 1 | 4 | 8 | 0x10);
  ASSERT_EQ(PlatformGetJoypadXInputState(1, &xs), 0);
  EXPECT_EQ(xs.leftTrigger, 255);
  EXPECT_EQ(xs.buttons[12], 1);  // A
  EXPECT_EQ(xs.buttons[1], 1);   // d-pad down
  EXPECT_EQ(xs.thumbLY, 32766);  // y points up in this record
  PlatformJoypadDirectInputState ds;
  ASSERT_EQ(PlatformGetJoypadDirectInputState(1, &ds), 0);
  // The point of view is in hundredths of a degree clockwise from up: down and right is 135
  // degrees, so 13500.
  EXPECT_EQ(ds.pov[0], 13500);  // down and right
  // Axes scale from ±32767 to ±1000: ly -32767 gives -1000 and rx 16384 gives about 500.
  EXPECT_EQ(ds.y, -1000);
  EXPECT_EQ(ds.rx, 500);
  EXPECT_EQ(ds.buttons[0], 128);

  // A PlayStation pad: no XInput record, right stick on Z/Rz, triggers on
  // Rx/Ry from -1000 (released), L2/R2 as button bytes 6 and 7.
  Load("0 pad ps4\n0 padaxis rx -32768\n0 padaxis lt 32767\n0 padbutton+ a\n");
  RunTo(0);
  EXPECT_EQ(PlatformIsJoypadXInput(1), 0);
  EXPECT_EQ(PlatformGetJoypadXInputState(1, &xs), -1);
  ASSERT_EQ(PlatformGetJoypadDirectInputState(1, &ds), 0);
  EXPECT_EQ(ds.z, -1000);
  EXPECT_EQ(ds.rx, 1000);
  EXPECT_EQ(ds.ry, -1000);
  EXPECT_EQ(ds.buttons[6], 128);
  EXPECT_EQ(ds.buttons[1], 128);  // cross
  EXPECT_EQ(ds.pov[0], -1);
  EXPECT_EQ(PlatformGetJoypadButtons(1), 0x20 | (0x10 << 6));

  // The dead zone silences small stick travel.
  PlatformSetJoypadDeadZone(1, 0.15);
  Load("0 padaxis lx 3000\n");
  RunTo(0);
  PlatformGetJoypadDirectInputState(1, &ds);
  EXPECT_EQ(ds.x, 0);
}

// What the reads see of a key, a mouse button and a pad button when the
// device changes them between two reads. Each read follows a frame's pumps
// (one, or several as the frame loop's wait makes them); a change no read
// has seen yet keeps the next one waiting, so no tap is lost and every
// change is seen once.
TEST_F(PlatformInput, EveryChangeBetweenTwoReadsIsSeenByOneRead) {
  // Each read as the input update makes it: the keyboard table (every
  // update reads it), then the other devices.
  const auto keyZ = [] {
    uint8_t keys[256];
    PlatformGetKeyboardState(keys);
    return keys[44] != 0;
  };
  const auto mouseLeft = [] {
    uint8_t keys[256];
    PlatformGetKeyboardState(keys);
    return (PlatformGetMouseButtons() & kPlatformMouseLeft) != 0;
  };
  const auto padA = [] {
    uint8_t keys[256];
    PlatformGetKeyboardState(keys);
    PlatformJoypadDirectInputState s;
    PlatformGetJoypadDirectInputState(1, &s);
    return s.buttons[0] != 0;
  };
  struct Case {
    const char* what;
    std::function<bool()> read;
    const char* script;
    const char* seen;  // one letter a read: H held, - released
  } cases[] = {
      {"an instant tap", keyZ, "0 quicktap Z\n", "H--"},
      {"a press and release in one frame", keyZ, "0 key+ Z\n0 key- Z\n", "H--"},
      {"two instant taps in one frame", keyZ, "0 quicktap Z\n0 quicktap Z\n", "H-H--"},
      {"instant taps in frames in a row", keyZ, "0 quicktap Z\n1 quicktap Z\n2 quicktap Z\n", "H-H-H--"},
      {"a one-frame tap", keyZ, "0 tap Z\n", "H--"},
      {"a held key", keyZ, "0 key+ Z\n3 key- Z\n", "HHH--"},
      {"a held key let go and pressed again in one frame", keyZ, "0 key+ Z\n2 key- Z\n2 key+ Z\n", "HH-H"},
      {"a mouse click", mouseLeft, "0 button+ left\n0 button- left\n", "H--"},
      {"a pad button", padA, "0 pad xbox360\n0 padbutton+ a\n0 padbutton- a\n", "H--"},
  };
  for (const Case& c : cases) {
    // Each case runs with one pump a frame and with six, so the seen pattern must not depend on
    // how many pumps come between two reads.
    for (int pumps : {1, 6}) {
      // The reset clears any key, button or pad left held by the previous case.
      PlatformHeadlessResetDevices();
      Load(c.script);
      std::string seen;
      for (size_t read = 0; read < std::strlen(c.seen); ++read) {
        // Read number n happens after script frame n, so each letter of the expected pattern is
        // one frame.
        RunTo(static_cast<int32_t>(read));
        for (int k = 1; k < pumps; ++k) PlatformProcessMessages();
        seen += c.read() ? 'H' : '-';
      }
      EXPECT_EQ(seen, c.seen) << c.what << ", " << pumps << " pumps a frame";
    }
  }
}

TEST(PlatformKeyMap, ScancodesAndNamesGiveDirectInputCodes) {
  struct Case {
    int32_t scancode;
    const char* name;
    uint8_t code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, "ESC", 1},
      {SDL_SCANCODE_RETURN, "ENTER", 28},
      {SDL_SCANCODE_SPACE, "SPACE", 57},
      {SDL_SCANCODE_Z, "z", 44},
      {SDL_SCANCODE_LSHIFT, "LSHIFT", 42},
      {SDL_SCANCODE_RSHIFT, "RSHIFT", 54},
      {SDL_SCANCODE_LCTRL, "LCTRL", 29},
      {SDL_SCANCODE_RCTRL, "RCTRL", 157},
      {SDL_SCANCODE_F1, "F1", 59},
      {SDL_SCANCODE_F12, "F12", 88},
      {SDL_SCANCODE_UP, "UP", 200},
      {SDL_SCANCODE_LEFT, "LEFT", 203},
      {SDL_SCANCODE_RIGHT, "RIGHT", 205},
      {SDL_SCANCODE_DOWN, "DOWN", 208},
      {SDL_SCANCODE_KP_ENTER, "NUMPADENTER", 156},
      {SDL_SCANCODE_LGUI, "LWIN", 219},
      {SDL_SCANCODE_RGUI, "RWIN", 220},
      {SDL_SCANCODE_PRINTSCREEN, "SYSRQ", 183},
      {SDL_SCANCODE_INTERNATIONAL3, "YEN", 0x7D},
      {SDL_SCANCODE_INTERNATIONAL1, "ABNT_C1", 0x73},
      {SDL_SCANCODE_INTERNATIONAL4, "CONVERT", 0x79},
      {SDL_SCANCODE_LANG5, "KANJI", 0x94},
      {SDL_SCANCODE_1, "1", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectInputCodeOfScancode(c.scancode), c.code) << c.name;
    EXPECT_EQ(DirectInputCodeOfName(c.name), c.code) << c.name;
  }
  // Scancodes with no mapping, and numbers outside the table, give 0.
  EXPECT_EQ(DirectInputCodeOfScancode(SDL_SCANCODE_AUDIOMUTE), 0);
  EXPECT_EQ(DirectInputCodeOfScancode(-5), 0);
  EXPECT_EQ(DirectInputCodeOfScancode(100000), 0);
  // "#" needs a number of at most 255; "#300" and a bare "#" give -1.
  EXPECT_EQ(DirectInputCodeOfName("#300"), -1);
  EXPECT_EQ(DirectInputCodeOfName("#"), -1);
  EXPECT_EQ(DirectInputCodeOfName("#57"), 57);
}

TEST_F(PlatformInput, ShotWritesTheFrameShownAtThatPoint) {
  TempFolder folder;
  const std::string first = (folder.path() / "one.png").string();
  const std::string second = (folder.path() / "two.png").string();
  Load("1 shot " + first + "\n2 shot " + second + "\n");
  // The shots must match this size, so it is set rather than taken from earlier tests.
  PlatformSetScreenMode(320, 240);  // whatever size an earlier test left
  int32_t w, h;
  PlatformGetScreenSize(&w, &h);
  // Frame 1 shows a red box, frame 2 a blue one.
  PlatformClearDrawTargetAll();
  PlatformSetBlendMode(0, 255);
  PlatformDrawBox(2, 3, 6, 7, PlatformGetColorCode(255, 0, 0), 1);
  // The shot scheduled for frame 1 captures the red box; the blue one, drawn after it, only
  // reaches the frame 2 shot.
  RunTo(1);
  PlatformDrawBox(2, 3, 6, 7, PlatformGetColorCode(0, 0, 255), 1);
  RunTo(2);
  const auto read = [&](std::string_view name) {
    auto bytes = folder.Read(name);
    PixelStore out;
    std::string error;
    EXPECT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), out, error)) << error;
    return out;
  };
  PixelStore one = read("one.png"), two = read("two.png");
  ASSERT_EQ(one.width, w);
  ASSERT_EQ(one.height, h);
  EXPECT_EQ(one.At(2, 3), PackPixel(255, 0, 0, 255));
  // (6, 7) stays black, so the box's far corner is not filled: it covers x 2 to 5 and y 3 to 6.
  EXPECT_EQ(one.At(6, 7), PackPixel(0, 0, 0, 255));
  EXPECT_EQ(two.At(5, 6), PackPixel(0, 0, 255, 255));
  // A shot without a file path is rejected by the parser.
  EXPECT_EQ(ParseInputScript("0 shot\n", nullptr).size(), 0u);
}
