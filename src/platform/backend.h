// The back ends behind the Platform operations. One is chosen once, at the
// first Platform call that needs it: VARN_BACKEND=headless selects the
// headless back end, anything else the window back end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;
  virtual const char* Name() const = 0;
  virtual PlatformMessageBoxAnswer ShowMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                                  PlatformMessageBoxButtons buttons) = 0;
  virtual int64_t NowUs() = 0;
  virtual void Wait(int32_t milliseconds) = 0;
};

PlatformBackend& PlatformGetBackend();
// Replaces the back end ("headless" or "sdl"); for start-up and tests.
void PlatformSelectBackend(std::string_view name);
std::string_view PlatformBackendName();

PlatformBackend* CreateHeadlessBackend();
PlatformBackend* CreateSdlBackend();

// The one line a message box becomes on standard error when no window can
// show it: "caption: text", line breaks as spaces.
std::string PlatformMessageBoxLine(std::string_view textUtf8, std::string_view captionUtf8);

// Headless back end: message boxes are recorded and answered from a queue
// (then with the box's default: OK, or Yes for yes/no boxes); the clock is
// virtual: it moves only by PlatformWait, by PlatformHeadlessAdvanceUs and by
// one microsecond at each reading, so that busy-waits end.
struct HeadlessMessageBox {
  std::string text;
  std::string caption;
  PlatformMessageBoxButtons buttons;
};
void PlatformHeadlessQueueAnswer(PlatformMessageBoxAnswer answer);
std::vector<HeadlessMessageBox> PlatformHeadlessMessageBoxes();
void PlatformHeadlessClearMessageBoxes();
void PlatformHeadlessAdvanceUs(int64_t microseconds);
