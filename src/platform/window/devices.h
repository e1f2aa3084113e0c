// The device and window state that both back ends keep up to date and that
// the Platform input and window operations read. Main thread only.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/surface.h"
#include "platform/window/window.h"

// The changes of N buttons (keys, mouse buttons, pad buttons) as the input
// reads see them. Each change is seen by at least one read: a change that
// comes while the button's last one is still unseen waits for the next read.
// So a button pressed and released between two reads (an on-screen keyboard,
// a macro, a remote desktop, xdotool) reads as held once instead of not at
// all, and quick taps in a row read as that many presses; a change to a button
// whose state was seen shows at once, so held buttons behave as they are.
template <size_t N>
class ButtonChangeQueue {
 public:
  // Button i goes down or up while reads see it as `shown`; returns what
  // they see from now on.
  bool Change(size_t i, bool shown, bool down) {
    // Where the button ends once its waiting changes have shown.
    const bool last = waiting_[i] % 2 == 0 ? shown : !shown;
    if (down == last) return shown;  // a key's auto-repeat, a second source
    if (waiting_[i] == 0 && !unseen_.test(i)) {
      unseen_.set(i);
      return down;
    }
    // A full queue drops its last change instead: the button still ends as
    // the device says.
    if (waiting_[i] < kMaxWaiting)
      ++waiting_[i];
    else
      --waiting_[i];
    anyWaiting_ = true;
    return shown;
  }
  // A read saw every button: each button's next waiting change shows
  // (`toggle`(i) turns what reads see of button i over).
  template <class Toggle>
  void Seen(Toggle toggle) {
    unseen_.reset();
    if (!anyWaiting_) return;
    anyWaiting_ = false;
    for (size_t i = 0; i < N; ++i) {
      if (waiting_[i] == 0) continue;
      toggle(i);
      unseen_.set(i);
      anyWaiting_ |= --waiting_[i] > 0;
    }
  }
  void Clear() { *this = ButtonChangeQueue(); }

 private:
  static constexpr uint8_t kMaxWaiting = 16;
  std::bitset<N> unseen_;    // changed since the last read
  uint8_t waiting_[N] = {};  // changes waiting for reads (each turns the button over)
  bool anyWaiting_ = false;
};

// One game controller in the standard controller layout (SDL's): axes
// -32768..32767 (left x, left y, right x, right y, left trigger, right
// trigger; y down), buttons by index (A, B, X, Y, back, guide, start, left
// stick, right stick, left shoulder, right shoulder, up, down, left, right).
struct PadDevice {
  enum Axis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, AxisCount };
  enum Button {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    ButtonCount
  };
  bool connected = false;
  int32_t type = kPlatformPadOther;
  std::string name;
  int16_t axes[AxisCount] = {};
  uint8_t buttons[ButtonCount] = {};
  ButtonChangeQueue<ButtonCount> buttonChanges;
};

struct TouchDevicePoint {
  int64_t id = 0;
  int32_t x = 0, y = 0;
  int32_t device = 0;
};

struct DeviceState {
  // Keys, mouse buttons and pad buttons as the input reads see them; the
  // back ends change them through PressKey, PressMouseButton and
  // PressPadButton.
  uint8_t keys[256] = {};
  ButtonChangeQueue<256> keyChanges;
  int32_t mouseX = 0, mouseY = 0;
  int32_t mouseButtons = 0;
  ButtonChangeQueue<3> mouseChanges;
  // An input update read the devices since the last pump: its keyboard read
  // says so (every update reads the keyboard table, and its mouse and pad
  // reads come before the next pump).
  bool inputRead = false;
  int32_t wheel = 0;
  bool mouseVisible = true;
  bool active = true;
  bool closeRequested = false;
  bool quit = false;
  std::vector<TouchDevicePoint> touches;
  PadDevice pads[4];
  double deadZone = 0.0;
  // The mouse kept inside the drawing area's top-left width x height window
  // pixels (PlatformClipCursor).
  bool cursorClipped = false;
  int32_t cursorClipWidth = 0, cursorClipHeight = 0;
  // Called after the display device was lost and made again.
  void (*restoreCallback)() = nullptr;
  // Text typed since the active text-input field last took it (UTF-8), and
  // the input method's composition in progress.
  std::string typedText;
  std::string composition;
  // The input method may compose characters (PlatformSetUseInputMethod).
  bool inputMethodAllowed = false;

  // Window settings (the window back end applies them).
  std::string title;
  bool windowed = true;
  double scaleX = 1.0, scaleY = 1.0;
  bool resizable = false;
  int32_t scalingMode = 1;
  int32_t displayIndex = -1;
  bool runInBackground = false;
  bool initialised = false;
  bool borderless = false;  // window style 2
  bool maximized = false;
  PlatformWindowMessageHook messageHook = nullptr;

  // The desktop as the headless back end describes it (the window back end
  // asks the display server): one display, its usable part, and the
  // window's frame.
  int32_t displayRect[4] = {0, 0, 1920, 1080};
  int32_t usableWidth = 1920, usableHeight = 1040;
  int32_t windowX = 0, windowY = 0;

  // The tool window.
  bool toolOpen = false;
  std::string toolTitle;
  int32_t toolX = 0, toolY = 0, toolWidth = 0, toolHeight = 0;
  PixelStore toolFrame;
  PlatformToolWindowHandler toolHandler = nullptr;
};

DeviceState& Devices();

// A key (DirectInput code), a mouse button (kPlatformMouseLeft, Right or
// Middle) or a button of a pad goes down or up, as the back end's events say.
void PressKey(uint8_t code, bool down);
void PressMouseButton(int32_t bit, bool down);
void PressPadButton(PadDevice& pad, int32_t button, bool down);
// Every key up at once (the window lost the focus), waiting changes dropped.
void ReleaseAllKeys();
// Before a pump's events: once an input update read the devices, the next
// waiting change of each button shows.
void ShowWaitingInputChanges();

// True once after SIGTERM or SIGINT arrived (PlatformCatchQuitSignals).
bool TakeQuitSignal();

// What the back ends report: a window message for the program's hook, and
// an event of the tool window for its handler.
void PlatformNotifyWindowHook(uint32_t message, uint64_t wparam);
void PlatformDeliverToolEvent(int32_t event, int32_t x, int32_t y);

// Pad records synthesised from a PadDevice (shared by both back ends).
int32_t PadButtonsWord(const PadDevice& pad, double deadZone);
void PadDirectInputState(const PadDevice& pad, double deadZone, PlatformJoypadDirectInputState& out);
bool PadXInputState(const PadDevice& pad, double deadZone, PlatformJoypadXInputState& out);

// The DirectInput code of an SDL scancode; 0 for keys without one.
uint8_t DirectInputCodeOfScancode(int32_t scancode);
// The DirectInput code of a key name used by input scripts ("ESC", "Z",
// "F5", "UP", "LSHIFT", "1", ...) or of a code written "#28"; -1 when unknown.
int32_t DirectInputCodeOfName(std::string_view name);
