// Directions, key repeat, the pad's stick, hat and triggers, the mouse and
// the replay log, through scripted input updates.
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "input/input_steps.h"

namespace {

using InputActionsTest = InputFixture;

// One scripted update with the dir8, dir4 and dirPressed values expected after it. The cases
// number directions like a numeric pad: 8 up, 2 down, 4 left, 6 right, 7 up-left, 3 down-right,
// and 0 for none.
struct DirectionStep {
  const char* script;
  int32_t dir8, dir4, dirPressed;
};

// The sequences run back to back on the same state with no reset between them, so each one ends
// with every key released. dirPressed is nonzero only on the update where a direction starts. The
// empty step after up and down shows it back at 0, and a release that falls back to a key still
// held also gives 0.
TEST_F(InputActionsTest, DirectionsResolveTheNewestPressAndFallBackOnRelease) {
  const std::vector<std::vector<DirectionStep>> sequences = {
      // Up and down together give down; releasing down gives up back.
      {{"key+ UP\nkey+ DOWN", 2, 2, 2}, {"", 2, 2, 0}, {"key- DOWN", 8, 8, 0}, {"key- UP", 0, 0, 0}},
      // Holding up, then down: down; left and right together: right wins.
      {{"key+ UP", 8, 8, 8},
       {"key+ DOWN", 2, 2, 2},
       {"key- DOWN\nkey- UP", 0, 0, 0},
       {"key+ LEFT\nkey+ RIGHT", 6, 6, 6},
       {"key- RIGHT", 4, 4, 0},
       {"key- LEFT", 0, 0, 0}},
      // A diagonal; releasing up while left is held gives left without a
      // newly pressed value.
      {{"key+ LEFT", 4, 4, 4}, {"key+ UP", 7, 8, 8}, {"key- UP", 4, 4, 0}, {"key- LEFT", 0, 0, 0}},
      // The numeric-pad keys are directions as well.
      {{"key+ NUMPAD2\nkey+ NUMPAD6", 3, 6, 6}, {"key- NUMPAD2\nkey- NUMPAD6", 0, 0, 0}},
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    for (size_t k = 0; k < sequences[s].size(); ++k) {
      const DirectionStep& step = sequences[s][k];
      SCOPED_TRACE("sequence " + std::to_string(s) + " step " + std::to_string(k));
      // Frame applies the lines and runs one update, so keys held in earlier steps stay held.
      Frame(step.script);
      EXPECT_EQ(gInput.dir8, step.dir8);
      EXPECT_EQ(gInput.dir4, step.dir4);
      EXPECT_EQ(gInput.dirPressed, step.dirPressed);
    }
  }
}

// With frame speed 1 and waits 16/5, confirm first pulses on held update 16 and then every 5 (21,
// 26). The direction pulses on the press itself and then at 1+16=17, 22 and 27. Frame speed 2
// halves the waits to 8 and 2, since 5/2 truncates. A next wait of 0 pulses on every later update.
TEST_F(InputActionsTest, HeldKeysRepeatAtTheirWaitsDividedByTheFrameSpeed) {
  struct Case {
    int32_t frameSpeed, firstWait, nextWait;
    std::vector<int> confirmPulses;    // held updates (1 = the press) with confirmRepeat
    std::vector<int> directionPulses;  // held updates with dir4Repeat set
  };
  const std::vector<Case> cases = {
      {1, 16, 5, {16, 21, 26}, {1, 17, 22, 27}},
      {2, 16, 5, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}, {1, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}},
      {1,
       4,
       0,
       {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
       {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame speed " + std::to_string(c.frameSpeed) + " waits " + std::to_string(c.firstWait) + "/" +
                 std::to_string(c.nextWait));
    gFrameSpeed = c.frameSpeed;
    gGameSystem.keyRepeatFirstWait = c.firstWait;
    gGameSystem.keyRepeatNextWait = c.nextWait;
    std::vector<int> confirm, direction;
    for (int held = 1; held <= 30; ++held) {
      // Z and right are pressed only on the first of the 30 updates, so every later update is a
      // held one.
      Frame(held == 1 ? "key+ Z\nkey+ RIGHT" : "");
      if (gInput.confirmRepeat) confirm.push_back(held);
      if (gInput.dir4Repeat == 6) direction.push_back(held);
      // The eight-way and horizontal repeats must pulse on exactly the updates where the four-way
      // repeat reports right (6).
      EXPECT_EQ(gInput.dir4Repeat == 6, gInput.dir8Repeat == 6);
      EXPECT_EQ(gInput.dir4Repeat == 6, gInput.horzRepeat == 6);
    }
    EXPECT_EQ(confirm, c.confirmPulses);
    EXPECT_EQ(direction, c.directionPulses);
    EXPECT_EQ(gInput.confirmHoldFrames, 30);
    // Releasing both keys clears the hold count and leaves the keys up, which the next case relies
    // on because all cases share one state.
    Frame("key- Z\nkey- RIGHT");
    EXPECT_EQ(gInput.confirmHoldFrames, 0);
  }
}

// Angles are in tenths of a degree, and the stick needs a magnitude of 50 to count. The pairs show
// inclusive sector bounds: 2025 holds up and left but 2024 only left, and 3375 holds up and right
// but 3376 only right. 1575 holds down and left but 1576 only left, and down with right holds from
// 225 through 675.
TEST_F(InputActionsTest, StickSectorsIncludeTheirBoundsSoDiagonalsHoldTwoDirections) {
  struct Case {
    int32_t angle, magnitude;
    uint8_t up, down, left, right;
  };
  const std::vector<Case> cases = {
      {2700, 50, 1, 0, 0, 0},  {2700, 49, 0, 0, 0, 0},  {2025, 100, 1, 0, 1, 0}, {2024, 100, 0, 0, 1, 0},
      {3375, 100, 1, 0, 0, 1}, {3376, 100, 0, 0, 0, 1}, {675, 100, 0, 1, 0, 1},  {676, 100, 0, 1, 0, 0},
      {225, 100, 0, 1, 0, 1},  {224, 100, 0, 0, 0, 1},  {1575, 100, 0, 1, 1, 0}, {1576, 100, 0, 0, 1, 0},
      {0, 100, 0, 0, 0, 1},    {3599, 100, 0, 0, 0, 1}, {1800, 100, 0, 0, 1, 0},
  };
  InputSettings settings;
  settings.active = true;
  for (const Case& c : cases) {
    SCOPED_TRACE("angle " + std::to_string(c.angle) + " magnitude " + std::to_string(c.magnitude));
    // Each case gets a fresh state, so no hold from the previous angle is left over.
    InputState in;
    ReadDirections(in, settings, StickReading{c.angle, c.magnitude});
    EXPECT_EQ(in.upHeld, c.up);
    EXPECT_EQ(in.downHeld, c.down);
    EXPECT_EQ(in.leftHeld, c.left);
    EXPECT_EQ(in.rightHeld, c.right);
  }
  // Angles: 0 right, 900 down, 1800 left, 2700 up; the stick's y grows down.
  EXPECT_EQ(ReadStick(1000, 0).angle, 0);
  EXPECT_EQ(ReadStick(0, 1000).angle, 900);
  EXPECT_EQ(ReadStick(-1000, 0).angle, 1800);
  EXPECT_EQ(ReadStick(0, -1000).angle, 2700);
  // The magnitude is the length of the vector: sqrt(600² + 800²) = 1000.
  EXPECT_EQ(ReadStick(600, 800).magnitude, 1000);
}

TEST_F(InputActionsTest, AStickDiagonalHoldsBothDirectionsAndTheLaterWinsTheFourWay) {
  // Both axes at 20000 push down and right, so dir8 gives the diagonal 3 and dir4 settles on
  // right.
  Frame("pad xbox360\npadaxis lx 20000\npadaxis ly 20000");
  EXPECT_EQ(gInput.dir8, 3);
  EXPECT_EQ(gInput.dir4, 6);
  // With this option cleared, the same held stick gives no direction on the next update, so the
  // option is read on each update.
  gGameSystem.leftStickDirectionInput = 0;
  Frame();
  EXPECT_EQ(gInput.dir8, 0);
}

// hatRaw is in hundredths of a degree: 0 up, 9000 right, 18000 down, 27000 left, -1 centred. Going
// from a straight reading to a diagonal resolves to the straight direction just added. Up (0) then
// up-right (4500) gives 9000, and right then up-right gives 0. dir8 uses 9 for up-right, 7 for
// up-left, 3 for down-right and 1 for down-left.
TEST_F(InputActionsTest, TheHatResolvesDiagonalsByItsLastStraightReading) {
  struct Step {
    const char* script;
    int32_t raw, resolved, dir8;
  };
  const std::vector<std::vector<Step>> sequences = {
      {{"padbutton+ up", 0, 0, 8},
       {"padbutton+ right", 4500, 9000, 9},
       {"padbutton- up", 9000, 9000, 6},
       {"padbutton+ up", 4500, 0, 9},
       {"padbutton- up\npadbutton- right", -1, 0, 0}},
      {{"padbutton+ left\npadbutton+ up", 31500, 0, 7},
       {"padbutton- up", 27000, 27000, 4},
       {"padbutton+ up", 31500, 0, 7},
       {"padbutton- left", 0, 0, 8},
       {"padbutton+ left", 31500, 27000, 7}},
      {{"padbutton+ right", 9000, 9000, 6},
       {"padbutton+ down", 13500, 18000, 3},
       {"padbutton- right", 18000, 18000, 2},
       {"padbutton+ right", 13500, 9000, 3},
       {"padbutton- right\npadbutton+ left", 22500, 27000, 1}},
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    // Each sequence starts from reset devices, a cleared state and a pad attached with nothing
    // pressed, so the hat begins centred.
    PlatformHeadlessResetDevices();
    gInput = InputState{};
    Frame("pad xboxone");
    for (size_t k = 0; k < sequences[s].size(); ++k) {
      const Step& step = sequences[s][k];
      SCOPED_TRACE("sequence " + std::to_string(s) + " step " + std::to_string(k));
      Frame(step.script);
      EXPECT_EQ(gInput.hatRaw, step.raw);
      EXPECT_EQ(gInput.hatResolved, step.resolved);
      EXPECT_EQ(gInput.dir8, step.dir8);
    }
  }
}

TEST_F(InputActionsTest, AHatHeldAsTheLoopStartsGivesNoDirectionUntilCentred) {
  Frame("pad xbox360\npadbutton+ up");
  // Clearing padHatUsable while up is held makes the next update ignore the hat. Only the centred
  // reading after the release sets it back to 1.
  gInput.padHatUsable = 0;
  Frame();
  EXPECT_EQ(gInput.upHeld, 0);
  Frame("padbutton- up");
  EXPECT_EQ(gInput.padHatUsable, 1);
  Frame("padbutton+ up");
  EXPECT_EQ(gInput.upHeld, 1);
}

// Trigger axes scale to 0..1000: 1157 * 1000 / 32767 gives 35, 1285 gives 39 and 32767 gives 1000.
// Only xbox360 at 1285 and xboxone at full travel set bit 0x4000 of the pad word. The right stick
// scales 32767 to 1000 for every pad kind.
TEST_F(InputActionsTest, TriggersAndTheRightStickFollowThePadKind) {
  struct Case {
    const char* pad;
    int32_t leftTriggerAxis;
    int32_t leftTrigger;
    int32_t padBits;  // the trigger bits of the pad word
    int32_t rightStickX;
  };
  // The right stick is pushed fully right in every case.
  const std::vector<Case> cases = {
      {"xbox360", 1157, 35, 0, 1000},       // trigger byte 9
      {"xbox360", 1285, 39, 0x4000, 1000},  // trigger byte 10
      {"xboxone", 32767, 1000, 0x4000, 1000}, {"ps4", 32767, 1000, 0, 1000},   {"ps4", 0, 0, 0, 1000},
      {"switchpro", 32767, 1000, 0, 1000},    {"other", 32767, 1000, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pad) + " " + std::to_string(c.leftTriggerAxis));
    PlatformHeadlessResetDevices();
    gInput = InputState{};
    Frame(std::string("pad ") + c.pad + "\npadaxis rx 32767\npadaxis lt " + std::to_string(c.leftTriggerAxis));
    EXPECT_EQ(gInput.leftTrigger, c.leftTrigger);
    EXPECT_EQ(gInput.rightTrigger, 0);
    EXPECT_EQ(gInput.padButtons & 0xC000, c.padBits);
    EXPECT_EQ(gInput.rightStickX, c.rightStickX);
  }
  // With padStandardMapping cleared, a ps4 left trigger at full travel reads -1 instead of 1000.
  gGameSystem.padStandardMapping = 0;
  Frame("pad ps4\npadaxis lt 32767");
  EXPECT_EQ(gInput.leftTrigger, -1);
}

// With gPixelScale 2, window pixels halve into game pixels, so 639, 479 gives 319, 239. X clamps
// to 320 above (700 gives 320) and to 0 below (-5 gives 0), while mouseRawX keeps the window
// value. A button held while the mouse leaves stays held, but a press made outside is not
// reported.
TEST_F(InputActionsTest, TheMouseIsReadInGameScreenPixels) {
  gPixelScale = 2;
  struct Step {
    const char* script;
    int32_t x, y, rawX;
    uint8_t leftHeld, leftPressed;
  };
  const std::vector<Step> steps = {
      {"mouse 639 479", 319, 239, 639, 0, 0},
      {"mouse 640 480\nbutton+ left", 320, 240, 640, 1, 1},  // the edge counts as inside
      {"mouse 700 10", 320, 5, 700, 1, 0},                   // held while leaving
      {"button- left", 320, 5, 700, 0, 0},
      {"button+ left", 320, 5, 700, 0, 0},  // a press outside is not seen
      {"mouse -5 20\nbutton- left", 0, 10, -5, 0, 0},
  };
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& s = steps[k];
    SCOPED_TRACE("step " + std::to_string(k));
    Frame(s.script);
    EXPECT_EQ(gInput.mouseX, s.x);
    EXPECT_EQ(gInput.mouseY, s.y);
    EXPECT_EQ(gInput.mouseRawX, s.rawX);
    EXPECT_EQ(gInput.mouseLeftHeld, s.leftHeld);
    EXPECT_EQ(gInput.mouseLeftPressed, s.leftPressed);
  }
  // The deltas come from the clamped game positions: moving from (0, 10) to (50, 50) gives 50 and
  // 40.
  Frame("mouse 100 100");
  EXPECT_EQ(gInput.mouseDx, 50);
  EXPECT_EQ(gInput.mouseDy, 40);
  // The virtual mouse is scaled the same way, so 30 gives 15, and its button shows as a new press.
  gInput.virtualMouseX = 30;
  gInput.virtualMouseLeft = 1;
  Frame();
  EXPECT_EQ(gInput.mouseX, 15);
  EXPECT_EQ(gInput.mouseLeftPressed, 1);
}

TEST_F(InputActionsTest, AWheelTurnWhileTheWindowComesBackIsDropped) {
  // After the window comes back, wheel turns on the reactivating update and on the one after it
  // read 0. The third update reports its turn.
  Frame("active 0");
  Frame("active 1\nwheel 2");
  EXPECT_EQ(gInput.wheel, 0);
  Frame("wheel 1");
  EXPECT_EQ(gInput.wheel, 0);
  Frame("wheel 3");
  EXPECT_EQ(gInput.wheel, 3);
  // A virtual wheel that is set replaces the device's value on the next update.
  gInput.virtualWheelSet = 1;
  gInput.virtualWheel = -2;
  Frame();
  EXPECT_EQ(gInput.wheel, -2);
}

// The eight recorded flags of the last update, in the log's bit order.
uint8_t Pattern() {
  // Bits 0 to 3 are up, down, left and right, bits 4 to 6 are confirm, cancel and sub, and bit 7
  // is button 11.
  const InputState& in = gInput;
  return static_cast<uint8_t>(in.upHeld | in.downHeld << 1 | in.leftHeld << 2 | in.rightHeld << 3 |
                              in.confirmHeld << 4 | in.cancelHeld << 5 | in.subHeld << 6 | in.button11Held << 7);
}

TEST_F(InputActionsTest, ARecordedReplayPlaysBackTheSameFlagsFrameByFrame) {
  // Ten scripted steps repeated 30 times give 300 recorded updates, each with its pattern, dir8
  // and confirmPressed.
  const std::vector<std::string> script = {"key+ UP",        "", "key+ Z", "key- UP\nkey+ LEFT",       "", "key- Z",
                                           "key+ X\nkey+ C", "", "",       "key- X\nkey- C\nkey- LEFT"};
  std::vector<uint8_t> recorded;
  std::vector<int32_t> dirs;
  std::vector<uint8_t> presses;
  for (int round = 0; round < 30; ++round) {
    for (const std::string& lines : script) {
      Frame(lines);
      recorded.push_back(Pattern());
      dirs.push_back(gInput.dir8);
      presses.push_back(gInput.confirmPressed);
    }
  }
  // The log is flushed on a copy, and every flushed code must stay at or below 250.
  ReplayLog log = gReplayLog;
  log.FlushRun();
  for (uint8_t code : log.codes) EXPECT_LE(code, 250);

  // Playback from the title: the devices give nothing, the log gives all.
  PlatformHeadlessResetDevices();
  gInput = InputState{};
  gReplayLog = log;
  gReplayPlaying = 1;
  for (size_t k = 0; k < recorded.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    Frame();
    // ASSERT stops the loop at the first frame whose flags differ.
    ASSERT_EQ(Pattern(), recorded[k]);
    EXPECT_EQ(gInput.dir8, dirs[k]);
    EXPECT_EQ(gInput.confirmPressed, presses[k]);
    EXPECT_EQ(gReplayEnded, 0);
  }
  // Past the end: playback ends, and the update then changes nothing.
  Frame();
  EXPECT_EQ(gReplayEnded, 1);
  // Once playback has ended, the update neither clears virtualConfirm nor reads ENTER as a raw
  // confirm.
  gInput.virtualConfirm = 1;
  Frame("key+ ENTER");
  EXPECT_EQ(gInput.virtualConfirm, 1);
  EXPECT_EQ(gInput.rawConfirmHeld, 0);
}

TEST_F(InputActionsTest, PlaybackStillReadsTheRawKeysForTheLoopsControls) {
  gReplayLog.codes = {250, 5};
  gReplayLog.values = {0, 0x10};
  gReplayPlaying = 1;
  // The played flags come from the log alone, while the raw flags still follow the keyboard.
  // LSHIFT sets rawSubHeld but neither subHeld nor shiftHeld, and KANJI sets rawCancelHeld but not
  // cancelHeld.
  Frame("key+ ENTER\nkey+ LSHIFT");
  EXPECT_EQ(gInput.confirmHeld, 1);  // from the log
  EXPECT_EQ(gInput.rawConfirmHeld, 1);
  EXPECT_EQ(gInput.rawSubHeld, 1);
  EXPECT_EQ(gInput.subHeld, 0);
  EXPECT_EQ(gInput.shiftHeld, 0);
  Frame("key- ENTER\nkey- LSHIFT\nkey+ KANJI");
  EXPECT_EQ(gInput.rawCancelHeld, 1);
  EXPECT_EQ(gInput.cancelHeld, 0);
}

}  // namespace
