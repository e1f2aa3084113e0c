/*
 * Draws the error report onto the back buffer in a small fixed font over a translucent band from y
 * 192 to 288, shows it, then polls input until the player answers or the window closes.
 * DrawErrorBox puts back the draw target it found but leaves the default font settings changed.
 * Lines as wide as the screen are split at a character start found by Utf8CutPoint.
 */
#include "app/error_reporter_screen.h"

#include <array>
#include <cstdint>

#include "app/frame_steps.h"
#include "app/function_keys.h"
#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

constexpr int32_t kTextX = 10;
// holdPolls passes 10 only on the eleventh held poll in a row.
constexpr int32_t kHoldPollsToLeave = 10;  // left on the eleventh held poll
constexpr int32_t kPollMs = 16;

// The platform's messages, handled twice; only the second result counts.
bool WindowStillOpen() {
  PlatformProcessMessages();
  return PlatformProcessMessages() == 0;
}

// One line of the box, split in two lines 10 pixels apart when it is as
// wide as the screen or wider.
void DrawBoxLine(const std::string& text, int32_t y, bool mayBreak, uint32_t white, uint32_t black) {
  if (mayBreak && PlatformGetTextWidth(text.c_str(), static_cast<int32_t>(text.size())) >= gScreenWidth) {
    // The middle byte may fall inside a character; Utf8CutPoint steps back to its first byte so
    // that neither half splits it.
    const size_t cut = Utf8CutPoint(text, text.size() / 2);
    PlatformDrawText(kTextX, y, text.substr(0, cut).c_str(), white, black);
    PlatformDrawText(kTextX, y + 10, text.substr(cut).c_str(), white, black);
    return;
  }
  PlatformDrawText(kTextX, y, text.c_str(), white, black);
}

}  // namespace

void DrawErrorBox(const std::string& text1, const std::string& text2, const std::string& text3) {
  const int32_t previousTarget = PlatformGetDrawTarget();
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetDefaultFont(GetMessageText("Meiryo"));
  PlatformSetDefaultFontSize(11);
  PlatformSetDefaultFontType(2);
  PlatformSetDefaultFontThickness(5);
  const int32_t scale = gPixelScale > 0 ? gPixelScale : 1;
  // The band's width rounds the screen width down to a multiple of the pixel scale, so 650 at
  // scale 4 gives 648. A scale of 0 or less counts as 1.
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
  int32_t holdPolls = 0;
  for (;;) {
    gInput.Update();
    const InputState& in = gInput;
    // Holding F11 or F12 runs the function keys once and ends the wait as a confirmation.
    if (in.f12Held || in.f11Held) {
      NoteFrameStep("HandleFunctionKeys");
      HandleFunctionKeys();
      return true;
    }
    if (in.confirmPressed || in.mouseLeftPressed) return true;
    if (in.confirmHeld || in.mouseLeftHeld) {
      if (++holdPolls > kHoldPollsToLeave) return true;
    } else {
      holdPolls = 0;
      // Nobody is at the keys of a headless run.
      if (headless) return true;
    }
    PlatformWait(kPollMs);
    // The wait returns false only when the window closes; every other way out counts as confirmed.
    if (!WindowStillOpen()) return false;
  }
}
