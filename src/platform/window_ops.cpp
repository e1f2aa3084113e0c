// Window operations over the device state; the window back end applies the
// settings, the headless one only keeps them.
#include <algorithm>

#include "platform/backend.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/key_input.h"

namespace {

// Asks the back end to apply every stored window setting and reports 0 regardless, which is what
// each setter here returns.
int32_t Apply() {
  PlatformGetBackend().ApplyWindowSettings();
  return 0;
}

}  // namespace

// The stored settings are applied only when the back end's Init returns 0.
int32_t PlatformInit() {
  int32_t result = PlatformGetBackend().Init();
  if (result == 0) {
    Devices().initialised = true;
    PlatformGetBackend().ApplyWindowSettings();
  }
  return result;
}

// UTF-16 titles are converted to UTF-8 and take the same path as PlatformSetWindowTitleUtf8.
int32_t PlatformSetWindowTitle(std::u16string_view title) { return PlatformSetWindowTitleUtf8(PlatformUtf16ToUtf8(title)); }

int32_t PlatformSetWindowTitleUtf8(std::string_view title) {
  Devices().title = std::string(title);
  return Apply();
}

int32_t PlatformSetWindowed(int32_t windowed) {
  Devices().windowed = windowed != 0;
  return Apply();
}

int32_t PlatformIsWindowed() { return Devices().windowed ? 1 : 0; }

// scaleX is accepted only in (0, 16], and NaN is rejected too. An out-of-range scaleY becomes
// scaleX.
int32_t PlatformSetWindowScale(double scaleX, double scaleY) {
  if (!(scaleX > 0) || scaleX > 16) return -1;
  if (!(scaleY > 0) || scaleY > 16) scaleY = scaleX;
  Devices().scaleX = scaleX;
  Devices().scaleY = scaleY;
  return Apply();
}

double PlatformGetWindowScale() { return Devices().scaleX; }

int32_t PlatformSetWindowResizable(int32_t resizable, int32_t) {
  Devices().resizable = resizable != 0;
  return Apply();
}

// The style and icon number are accepted and ignored.
int32_t PlatformSetWindowStyle(int32_t) { return 0; }
int32_t PlatformSetWindowIcon(int32_t) { return 0; }

// The image must answer a size query. An unknown handle returns -1 and leaves the stored icon
// unchanged.
int32_t PlatformSetWindowIconImage(int32_t image) {
  int32_t w, h;
  if (PlatformGetImageSize(image, &w, &h) != 0) return -1;
  Devices().iconImage = image;
  return Apply();
}

// Mode 0 stays 0, and any other mode becomes 1.
int32_t PlatformSetScreenScalingMode(int32_t mode, int32_t) {
  Devices().scalingMode = mode == 0 ? 0 : 1;
  return Apply();
}

int32_t PlatformGetDisplayCount() { return PlatformGetBackend().DisplayCount(); }

int32_t PlatformSetDisplayIndex(int32_t index) {
  Devices().displayIndex = index;
  return Apply();
}

int32_t PlatformGetRefreshRate() { return PlatformGetBackend().RefreshRate(); }

// Pumps events and serves key inputs, and returns -1 once quit is set in the device state.
int32_t PlatformProcessMessages() {
  PlatformGetBackend().PumpEvents();
  ServeKeyInputs();
  return Devices().quit ? -1 : 0;
}

int32_t PlatformIsCloseRequested(int32_t reset) {
  bool requested = Devices().closeRequested;
  if (reset) Devices().closeRequested = false;
  return requested ? 1 : 0;
}

int32_t PlatformIsWindowActive() { return Devices().active ? 1 : 0; }

int32_t PlatformSetRunInBackground(int32_t run) {
  Devices().runInBackground = run != 0;
  return 0;
}

int32_t PlatformIsDisplayModeLost() { return 0; }
void* PlatformGetWindowHandle() { return PlatformGetBackend().WindowHandle(); }

// These settings are accepted and ignored: nothing is stored, and each returns 0.
int32_t PlatformSetUseDirectInput(int32_t) { return 0; }
int32_t PlatformSetUseHardware(int32_t) { return 0; }
int32_t PlatformSetUseDirect3D11(int32_t) { return 0; }
int32_t PlatformSetGraphicsApi(int32_t) { return 0; }
int32_t PlatformSetUseAlphaFile(int32_t) { return 0; }
int32_t PlatformSetUseTransColor(int32_t) { return 0; }
int32_t PlatformSetCharCode(int32_t) { return 0; }
int32_t PlatformSetHookResultUsed(int32_t) { return 0; }
int32_t PlatformSetWindowMessageHook(void*) { return 0; }
int32_t PlatformSetDialogWindow(void*) { return 0; }
// The callback is kept for PlatformRunRestoreCallback, which skips a null one.
int32_t PlatformSetRestoreCallback(void (*callback)()) {
  Devices().restoreCallback = callback;
  return 0;
}

void PlatformRunRestoreCallback() {
  if (Devices().restoreCallback != nullptr) Devices().restoreCallback();
}

// Clipping holds only with a nonzero flag and positive sizes; otherwise the stored sizes are 0.
int32_t PlatformClipCursor(int32_t clip, int32_t width, int32_t height) {
  DeviceState& d = Devices();
  d.cursorClipped = clip != 0 && width > 0 && height > 0;
  d.cursorClipWidth = d.cursorClipped ? width : 0;
  d.cursorClipHeight = d.cursorClipped ? height : 0;
  PlatformGetBackend().ClipCursor(d.cursorClipped, d.cursorClipWidth, d.cursorClipHeight);
  return 0;
}

// Returns 0 whatever the back end does with the text.
int32_t PlatformSetClipboardText(std::string_view textUtf8) {
  PlatformGetBackend().SetClipboardText(textUtf8);
  return 0;
}

std::string PlatformGetClipboardText() { return PlatformGetBackend().ClipboardText(); }
