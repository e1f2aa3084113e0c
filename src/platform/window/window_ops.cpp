// Window operations over the device state; the window back end applies the
// settings, the headless one only keeps them.
#include <algorithm>

#include "platform/backends/backend.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"
#include "platform/window/devices.h"
#include "platform/window/key_input.h"

namespace {

// Pushes every stored window setting to the back end at once and reports 0 whatever the back end
// does, so each setter below returns 0 once its value is stored.
int32_t Apply() {
  PlatformGetBackend().ApplyWindowSettings();
  return 0;
}

}  // namespace

// Settings stored before this call are applied only once the back end's Init returns 0. A failing
// Init leaves initialised false, and its result is passed straight back.
int32_t PlatformInit() {
  int32_t result = PlatformGetBackend().Init();
  if (result == 0) {
    Devices().initialised = true;
    PlatformGetBackend().ApplyWindowSettings();
  }
  return result;
}

// The title is copied into the device state, since the view may not outlive the call.
int32_t PlatformSetWindowTitleUtf8(std::string_view title) {
  Devices().title = std::string(title);
  return Apply();
}

int32_t PlatformSetWindowed(int32_t windowed) {
  Devices().windowed = windowed != 0;
  return Apply();
}

int32_t PlatformIsWindowed() { return Devices().windowed ? 1 : 0; }

// scaleX must lie in (0, 16], and the negated test also rejects NaN. A bad scaleY takes scaleX
// instead, so (2.0, 0) stores 2.0 for both.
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

// Style 2 is a window without frame; the others keep the frame.
int32_t PlatformSetWindowStyle(int32_t style) {
  Devices().borderless = style == 2;
  return Apply();
}

// Any mode other than 0 is stored as 1; the second argument is ignored.
int32_t PlatformSetScreenScalingMode(int32_t mode, int32_t) {
  Devices().scalingMode = mode == 0 ? 0 : 1;
  return Apply();
}

int32_t PlatformSetDisplayIndex(int32_t index) {
  Devices().displayIndex = index;
  return Apply();
}

// Each call shows pending input changes, pumps events, takes a quit signal, then serves key
// inputs, in that order. A quit signal sets both closeRequested and quit. Nothing here clears
// quit, so every later call returns -1.
int32_t PlatformProcessMessages() {
  ShowWaitingInputChanges();
  PlatformGetBackend().PumpEvents();
  if (TakeQuitSignal()) {
    Devices().closeRequested = true;
    Devices().quit = true;
  }
  ServeKeyInputs();
  return Devices().quit ? -1 : 0;
}

// The flag is read before the optional reset, so the call that clears it still reports 1.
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

int32_t PlatformSetWindowMessageHook(PlatformWindowMessageHook hook) {
  Devices().messageHook = hook;
  return 0;
}

// With no hook set nothing happens. Otherwise the hook gets the main window handle, the message,
// wparam and 0 as its last argument.
void PlatformNotifyWindowHook(uint32_t message, uint64_t wparam) {
  if (PlatformWindowMessageHook hook = Devices().messageHook)
    hook(PlatformGetBackend().WindowHandle(), message, wparam, 0);
}

// Only maximize and restore are accepted. The hook hears the command before the stored state and
// the back end change.
int32_t PlatformSendSystemCommand(int32_t command) {
  if (command != kPlatformSystemMaximize && command != kPlatformSystemRestore) return -1;
  PlatformNotifyWindowHook(kPlatformMessageSystemCommand, static_cast<uint64_t>(command));
  const bool maximize = command == kPlatformSystemMaximize;
  Devices().maximized = maximize;
  PlatformGetBackend().SetMaximized(maximize);
  return 0;
}

int32_t PlatformIsWindowMaximized() { return Devices().maximized ? 1 : 0; }

// The back end's answer wins. Failing that, only index 0 or below falls back to the stored display
// rectangle.
int32_t PlatformGetDisplayRect(int32_t index, int32_t rect[4]) {
  if (PlatformGetBackend().DisplayRect(index, rect)) return 0;
  if (index > 0) return -1;
  std::copy(std::begin(Devices().displayRect), std::end(Devices().displayRect), rect);
  return 0;
}

// Always returns 0; without a back-end answer, the stored usable size is written.
int32_t PlatformGetDesktopUsableSize(int32_t* width, int32_t* height) {
  if (PlatformGetBackend().UsableSize(width, height)) return 0;
  *width = Devices().usableWidth;
  *height = Devices().usableHeight;
  return 0;
}

// When the back end has no rectangle, a maximized window spans the usable size from the display's
// origin. Otherwise it spans the screen size times the scale, rounded half up, from the stored
// position. For example, 640 x 480 at scale 1.5 placed at (100, 50) gives {100, 50, 1060, 770}.
int32_t PlatformGetWindowRect(int32_t rect[4]) {
  if (PlatformGetBackend().WindowRect(rect)) return 0;
  const DeviceState& d = Devices();
  int32_t w, h;
  PlatformGetScreenSize(&w, &h);
  if (d.maximized) {
    w = d.usableWidth;
    h = d.usableHeight;
  } else {
    w = static_cast<int32_t>(w * d.scaleX + 0.5);
    h = static_cast<int32_t>(h * d.scaleY + 0.5);
  }
  rect[0] = d.maximized ? d.displayRect[0] : d.windowX;
  rect[1] = d.maximized ? d.displayRect[1] : d.windowY;
  rect[2] = rect[0] + w;
  rect[3] = rect[1] + h;
  return 0;
}

int32_t PlatformSetWindowPosition(int32_t x, int32_t y) {
  Devices().windowX = x;
  Devices().windowY = y;
  PlatformGetBackend().MoveWindow(x, y);
  return 0;
}

// Rejects a non-positive size, closes any open tool window first, and prepares an opaque black
// frame before asking the back end. On failure the frame and handler are dropped, but the title,
// position and size stay stored.
int32_t PlatformOpenToolWindow(std::string_view title, int32_t x, int32_t y, int32_t width, int32_t height,
                               PlatformToolWindowHandler handler) {
  if (width <= 0 || height <= 0) return -1;
  DeviceState& d = Devices();
  if (d.toolOpen) PlatformCloseToolWindow();
  d.toolTitle = std::string(title);
  d.toolX = x;
  d.toolY = y;
  d.toolWidth = width;
  d.toolHeight = height;
  d.toolFrame = PixelStore(width, height, false, 0xFF000000u);
  d.toolHandler = handler;
  if (!PlatformGetBackend().OpenToolWindow()) {
    d.toolFrame = PixelStore();
    d.toolHandler = nullptr;
    return -1;
  }
  d.toolOpen = true;
  return 0;
}

int32_t PlatformCloseToolWindow() {
  DeviceState& d = Devices();
  if (!d.toolOpen) return -1;
  PlatformGetBackend().CloseToolWindow();
  d.toolOpen = false;
  d.toolFrame = PixelStore();
  d.toolHandler = nullptr;
  return 0;
}

int32_t PlatformIsToolWindowOpen() { return Devices().toolOpen ? 1 : 0; }

// Copies the clipped image into the top-left of a fresh black frame, cropped to the tool size and
// with alpha forced opaque. A 300 x 200 image in a 256 x 256 tool window fills 256 x 200 and
// leaves the rest black.
int32_t PlatformPresentToolWindow(int32_t image) {
  DeviceState& d = Devices();
  ImageRecord* record = FindImage(image);
  if (!d.toolOpen || !record) return -1;
  SurfaceView v = record->view.Clipped();
  if (!v.Valid()) return -1;
  PixelStore frame(d.toolWidth, d.toolHeight, false, 0xFF000000u);
  const int32_t w = std::min(v.width, d.toolWidth);
  const int32_t h = std::min(v.height, d.toolHeight);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) frame.Row(y)[x] = v.At(x, y) | 0xFF000000u;
  d.toolFrame = std::move(frame);
  PlatformGetBackend().PresentToolWindow();
  return 0;
}

int32_t PlatformFocusMainWindow() {
  PlatformGetBackend().FocusMainWindow();
  return 0;
}

void PlatformDeliverToolEvent(int32_t event, int32_t x, int32_t y) {
  if (PlatformToolWindowHandler handler = Devices().toolHandler) handler(event, x, y);
}

int32_t PlatformSetRestoreCallback(void (*callback)()) {
  Devices().restoreCallback = callback;
  return 0;
}

void PlatformRunRestoreCallback() {
  if (Devices().restoreCallback != nullptr) Devices().restoreCallback();
}

// Clipping holds only for a nonzero flag with a positive width and height. Otherwise both sizes
// are stored as 0, so (1, 0, 480) turns clipping off.
int32_t PlatformClipCursor(int32_t clip, int32_t width, int32_t height) {
  DeviceState& d = Devices();
  d.cursorClipped = clip != 0 && width > 0 && height > 0;
  d.cursorClipWidth = d.cursorClipped ? width : 0;
  d.cursorClipHeight = d.cursorClipped ? height : 0;
  PlatformGetBackend().ClipCursor(d.cursorClipped, d.cursorClipWidth, d.cursorClipHeight);
  return 0;
}
