// The input update through the headless input script: edges, permissions,
// simulated input, the inactive window, the pad and the mouse.
#include <string>
#include <vector>

#include "input/input_fixture.h"

namespace {

using InputStateTest = InputFixture;

struct EdgeCase {
  const char* key;
  uint8_t InputState::*held;
  uint8_t InputState::*pressed;
};

// Each key goes through four updates: press, hold, release, press again. The pressed flag is 1
// only on the update where held goes from 0 to 1. ENTER and ESC appear twice because one key feeds
// both an action's flags and its own key flags.
TEST_F(InputStateTest, AKeyGivesItsNewlyPressedFlagInOneUpdateOnly) {
  const std::vector<EdgeCase> cases = {
      {"Z", &InputState::confirmHeld, &InputState::confirmPressed},
      {"ENTER", &InputState::confirmHeld, &InputState::confirmPressed},
      {"SPACE", &InputState::confirmHeld, &InputState::confirmPressed},
      {"NUMPADENTER", &InputState::confirmHeld, &InputState::confirmPressed},
      {"X", &InputState::cancelHeld, &InputState::cancelPressed},
      {"ESC", &InputState::cancelHeld, &InputState::cancelPressed},
      {"BACK", &InputState::cancelHeld, &InputState::cancelPressed},
      {"INSERT", &InputState::cancelHeld, &InputState::cancelPressed},
      {"NUMPAD0", &InputState::cancelHeld, &InputState::cancelPressed},
      {"C", &InputState::subHeld, &InputState::subPressed},
      {"RSHIFT", &InputState::subHeld, &InputState::subPressed},
      {"LSHIFT", &InputState::shiftHeld, &InputState::shiftPressed},
      {"RCTRL", &InputState::ctrlHeld, &InputState::ctrlPressed},
      {"ENTER", &InputState::enterHeld, &InputState::enterPressed},
      {"ESC", &InputState::escHeld, &InputState::escPressed},
      {"SCROLL", &InputState::printHeld, &InputState::printPressed},
      {"F2", &InputState::f2Held, &InputState::f2Pressed},
      {"F9", &InputState::f9Held, &InputState::f9Pressed},
      {"F12", &InputState::f12Held, &InputState::f12Pressed},
      {"LWIN", &InputState::winKeyHeld, &InputState::winKeyPressed},
  };
  for (const EdgeCase& c : cases) {
    // Names the key in any failure, since every case shares the same expectations.
    SCOPED_TRACE(c.key);
    const std::string key = c.key;
    Frame("key+ " + key);
    EXPECT_EQ(gInput.*c.held, 1);
    EXPECT_EQ(gInput.*c.pressed, 1);
    // An update with no script leaves the key down, so held stays 1 while pressed drops to 0.
    Frame();
    EXPECT_EQ(gInput.*c.held, 1);
    EXPECT_EQ(gInput.*c.pressed, 0);
    Frame("key- " + key);
    EXPECT_EQ(gInput.*c.held, 0);
    EXPECT_EQ(gInput.*c.pressed, 0);
    Frame("key+ " + key);
    EXPECT_EQ(gInput.*c.pressed, 1);
    // Releasing the key at the end means the next case, which may reuse the same key, starts from
    // a fresh press; otherwise ENTER's second entry would begin held and read pressed 0.
    Frame("key- " + key);
  }
}

// An instant tap (down and up between two updates, as on-screen keyboards
// and xdotool send keys) is held for one update, so each reader sees it
// once: the action keys, the function keys, a click and a pad button alike.
// Taps quicker than the updates each still give a press of their own.
TEST_F(InputStateTest, AnInstantTapIsHeldForOneUpdate) {
  // A script may hold several lines joined by newlines, so a click or a pad tap is a down and an
  // up sent in one update.
  struct Case {
    const char* script;
    uint8_t InputState::*held;
    uint8_t InputState::*pressed;
  };
  const std::vector<Case> cases = {
      {"quicktap Z", &InputState::confirmHeld, &InputState::confirmPressed},
      {"quicktap ESC", &InputState::cancelHeld, &InputState::cancelPressed},
      {"quicktap C", &InputState::subHeld, &InputState::subPressed},
      {"quicktap ENTER", &InputState::enterHeld, &InputState::enterPressed},
      {"quicktap F8", &InputState::f8Held, &InputState::f8Pressed},
      {"quicktap F12", &InputState::f12Held, &InputState::f12Pressed},
      {"quicktap SCROLL", &InputState::printHeld, &InputState::printPressed},
      {"button+ left\nbutton- left", &InputState::mouseLeftHeld, &InputState::mouseLeftPressed},
      {"pad xbox360\npadbutton+ a\npadbutton- a", &InputState::confirmHeld, &InputState::confirmPressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case starts from reset devices, so the pad chosen by the last case does not carry into
    // the next.
    PlatformHeadlessResetDevices();
    Frame("mouse 10 10");
    Frame(c.script);
    EXPECT_EQ(gInput.*c.held, 1);
    EXPECT_EQ(gInput.*c.pressed, 1);
    Frame();
    EXPECT_EQ(gInput.*c.held, 0);
    EXPECT_EQ(gInput.*c.pressed, 0);
  }
  // Three taps of confirm before one update: three presses.
  Frame("quicktap Z\nquicktap Z\nquicktap Z");
  // The nine updates from the taps onward are summed. Three taps in one update still count as
  // exactly three presses, spread over the updates that follow.
  int presses = gInput.confirmPressed;
  for (int k = 0; k < 8; ++k) {
    Frame();
    presses += gInput.confirmPressed;
  }
  EXPECT_EQ(presses, 3);
  // Once every queued tap has been played out, nothing is left held.
  EXPECT_EQ(gInput.confirmHeld, 0);
}

// F10 also reports its release edge: the flag is 1 only on the update where the key goes up, and 0
// on the one after.
TEST_F(InputStateTest, F10ReportsItsRelease) {
  Frame("key+ F10");
  EXPECT_EQ(gInput.f10Pressed, 1);
  EXPECT_EQ(gInput.f10Released, 0);
  Frame("key- F10");
  EXPECT_EQ(gInput.f10Released, 1);
  Frame();
  EXPECT_EQ(gInput.f10Released, 0);
}

// The reset clears the flags but keeps the record of held keys. The next update therefore sees Z
// as still down, not as a new press.
TEST_F(InputStateTest, ResetKeepsTheMemoryOfHeldKeys) {
  Frame("key+ Z");
  ResetInputState();
  Frame();
  EXPECT_EQ(gInput.confirmHeld, 1);
  EXPECT_EQ(gInput.confirmPressed, 0);
}

TEST_F(InputStateTest, PermissionsGateTheDevicesAndSimulatedInputActsOnce) {
  struct Case {
    const char* name;
    void (*prepare)(InputState&);
    const char* key;  // held on the keyboard ("" none)
    uint8_t confirm;
    // The key's column in the keys table, checked alongside the confirm action it feeds.
    uint8_t key44;  // keys[44], the Z key
  };
  const std::vector<Case> cases = {
      {"refused key reads released", [](InputState& in) { in.keyAllowed[44] = 0; }, "Z", 0, 0},
      {"refused key still simulated",
       [](InputState& in) {
         in.keyAllowed[44] = 0;
         in.virtualKeys[44] = 1;
       },
       "", 1, 1},
      {"refused confirm ignores keys", [](InputState& in) { in.actionAllowed[kInputConfirm] = 0; }, "ENTER", 0, 0},
      {"refused confirm ignores simulated keys",
       [](InputState& in) {
         in.actionAllowed[kInputConfirm] = 0;
         in.virtualKeys[28] = 1;
       },
       "", 0, 0},
      {"refused confirm takes simulated confirm",
       [](InputState& in) {
         in.actionAllowed[kInputConfirm] = 0;
         in.virtualConfirm = 1;
       },
       "", 1, 0},
      {"simulated key", [](InputState& in) { in.virtualKeys[44] = 1; }, "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformHeadlessResetDevices();
    // The reset and an empty update run before prepare, so its changes apply to a clean state and
    // take effect on the next update.
    ResetInputState();
    Frame();
    c.prepare(gInput);
    Frame(std::string(c.key).empty() ? "" : std::string("key+ ") + c.key);
    EXPECT_EQ(gInput.confirmHeld, c.confirm);
    EXPECT_EQ(gInput.keys[44], c.key44);
    Frame();
    // Only the simulated cases are checked here: a held keyboard key would still read held, while
    // simulated input is used up by a single update.
    if (std::string(c.key).empty()) {
      EXPECT_EQ(gInput.confirmHeld, 0) << "simulated input lasts one update";
      EXPECT_EQ(gInput.keys[44], 0);
    }
  }
}

TEST_F(InputStateTest, AnInactiveWindowReadsOnlySimulatedKeys) {
  gGameSystem.mouseVisible = 0;
  Frame("pad xbox360\npadbutton+ a\npadbutton+ up\npadaxis lx 30000\nkey+ Z\nkey+ F5\nmouse 10 10");
  // These asserts show the pad and keyboard were read while active, so the zeros below come from
  // the inactive window and not from lost input.
  ASSERT_EQ(gInput.padButtons & 0x10, 0x10);
  ASSERT_EQ(gInput.f5Held, 1);
  // The cursor is hidden first, so the check further down shows that the inactive update turned it
  // on.
  PlatformSetMouseVisible(0);
  Frame("active 0\nkey+ LWIN");
  EXPECT_EQ(gInput.keys[44], 0);
  // rawKeys keeps the physical key while the filtered keys table drops it.
  EXPECT_EQ(gInput.rawKeys[44], 1);
  EXPECT_EQ(gInput.confirmHeld, 0);
  EXPECT_EQ(gInput.f5Held, 0);
  EXPECT_EQ(gInput.winKeyPressed, 1) << "the Windows keys come from the unfiltered table";
  EXPECT_EQ(gInput.padButtons, 0);
  EXPECT_EQ(gInput.leftStickX, 0);
  EXPECT_EQ(gInput.axisZ, 0);
  // Cleared triggers, hat and POV read -1, while buttons and the stick read 0.
  EXPECT_EQ(gInput.leftTrigger, -1);
  EXPECT_EQ(gInput.rightTrigger, -1);
  EXPECT_EQ(gInput.hatRaw, -1);
  EXPECT_EQ(gInput.hatResolved, -1);
  EXPECT_EQ(gInput.padState.pov[0], -1);
  EXPECT_EQ(PlatformGetMouseVisible(), 1) << "the cursor shows over an inactive window";
  // Simulated keys still reach the filtered table and the confirm action while the window is
  // inactive.
  gInput.virtualKeys[44] = 1;
  Frame();
  EXPECT_EQ(gInput.keys[44], 1);
  EXPECT_EQ(gInput.confirmHeld, 1);
}

}  // namespace
