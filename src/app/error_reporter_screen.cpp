#include "app/error_reporter_screen.h"

#include <array>
#include <cstdint>

#include "data/error_report.h"
#include "app/frame_pending.h"
#include "catalogue/message_catalogue.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

constexpr int32_t kTextX = 10;
constexpr int32_t kHoldPollsToLeave = 10;  // left on the eleventh held poll
constexpr int32_t kPollMs = 16;

// DirectInput scan codes read by the wait.
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyPadEnter = 156;
constexpr int32_t kKeyF11 = 87;
constexpr int32_t kKeyF12 = 88;

// The keys the wait reads, as the devices report them now. The input
// state's confirm (slot 0 key, Enter, Space, numeric-pad Enter, the slot 0
// pad bit) is read straight from the devices here.
struct WaitKeys {
  bool confirm = false;
  bool mouseLeft = false;
  bool functionKey = false;
};

WaitKeys ReadWaitKeys() {
  std::array<uint8_t, 256> keys{};
  PlatformGetKeyboardState(keys.data());
  WaitKeys k;
  const int32_t slotKey = gGameSystem.confirmKeyCode - 100;
  const bool slotHeld = slotKey >= 0 && slotKey < 256 && keys[static_cast<size_t>(slotKey)] != 0;
  const bool padHeld = (PlatformGetJoypadButtons(1) & gGameSystem.confirmPadBits) != 0;
  k.confirm = slotHeld || keys[kKeyEnter] || keys[kKeySpace] || keys[kKeyPadEnter] || padHeld;
  k.mouseLeft = (PlatformGetMouseButtons() & kPlatformMouseLeft) != 0;
  k.functionKey = keys[kKeyF11] || keys[kKeyF12];
  return k;
}

// The platform's messages, handled twice; only the second result counts.
bool WindowStillOpen() {
  PlatformProcessMessages();
  return PlatformProcessMessages() == 0;
}

// One line of the box, split in two lines 10 pixels apart when it is as
// wide as the screen or wider.
void DrawBoxLine(const std::string& text, int32_t y, bool mayBreak, uint32_t white, uint32_t black) {
  if (mayBreak && PlatformGetTextWidth(text.c_str(), static_cast<int32_t>(text.size())) >= gScreenWidth) {
    const size_t cut = Utf8CutPoint(text, text.size() / 2);
    PlatformDrawText(kTextX, y, text.substr(0, cut).c_str(), white, black);
    PlatformDrawText(kTextX, y + 10, text.substr(cut).c_str(), white, black);
    return;
  }
  PlatformDrawText(kTextX, y, text.c_str(), white, black);
}

WaitKeys gKeysBeforeWait;

}  // namespace

void DrawErrorBox(const std::string& text1, const std::string& text2, const std::string& text3) {
  // The keys as they stood before the report, so that a press that comes
  // while the box is shown counts as new.
  gKeysBeforeWait = ReadWaitKeys();
  const int32_t previousTarget = PlatformGetDrawTarget();
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetDefaultFont(GetMessageText("Meiryo"));
  PlatformSetDefaultFontSize(11);
  PlatformSetDefaultFontType(2);
  PlatformSetDefaultFontThickness(5);
  const int32_t scale = gPixelScale > 0 ? gPixelScale : 1;
  const int32_t width = gScreenWidth / scale * scale;
  PlatformSetBlendMode(1, 240);
  PlatformDrawBox(0, 192, width, 288, PlatformGetColorCode(0, 50, 0), 1);
  PlatformSetBlendMode(0, 255);
  PlatformSetDrawBrightness(255, 255, 255);
  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  const uint32_t black = 0;
  DrawBoxLine(text1, 200, true, white, black);
  DrawBoxLine(text2, 234, true, white, black);
  DrawBoxLine(text3, 260, false, white, black);
  PlatformFlipScreen();
  PlatformSetDrawTarget(previousTarget);
}

bool WaitForErrorConfirm() {
  const bool headless = PlatformBackendName() == "headless";
  WaitKeys before = gKeysBeforeWait;
  int32_t holdPolls = 0;
  for (;;) {
    UpdateInputState();
    const WaitKeys now = ReadWaitKeys();
    if (now.functionKey) {
      HandleFunctionKeys();
      return true;
    }
    if ((now.confirm && !before.confirm) || (now.mouseLeft && !before.mouseLeft)) return true;
    if (now.confirm || now.mouseLeft) {
      if (++holdPolls > kHoldPollsToLeave) return true;
    } else {
      holdPolls = 0;
      if (headless) return true;
    }
    before = now;
    PlatformWait(kPollMs);
    if (!WindowStillOpen()) return false;
  }
}
