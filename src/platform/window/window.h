// The window and the input devices of the platform layer. The window back
// end (SDL2) shows the finished frame and reads keyboard, mouse, game
// controllers and touch; the headless back end plays input from a script
// (backend.h describes its format).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Window

// Opens the window with the settings made so far (headless: nothing to open).
// 0, or -1 when no window can be made.
int32_t PlatformInit();
int32_t PlatformSetWindowTitleUtf8(std::string_view title);
// 1 for a window, 0 for full screen (a desktop-sized window).
int32_t PlatformSetWindowed(int32_t windowed);
int32_t PlatformIsWindowed();
// The window's size is the screen size times the scale (scaleY -1: same).
int32_t PlatformSetWindowScale(double scaleX, double scaleY = -1.0);
double PlatformGetWindowScale();
int32_t PlatformSetWindowResizable(int32_t resizable, int32_t keepAspect = 1);
int32_t PlatformSetWindowStyle(int32_t style);
// 0 nearest-neighbour, 1 smooth scaling of the frame into the window.
int32_t PlatformSetScreenScalingMode(int32_t mode, int32_t unused = 0);
// -1: the display under the mouse pointer.
int32_t PlatformSetDisplayIndex(int32_t index);
// Handles the window's events; 0, or -1 once the program should end.
int32_t PlatformProcessMessages();
// From here on SIGTERM and SIGINT close the program as the window's close box
// does (PlatformProcessMessages reports them); a second one ends it at once.
// For the program's start: a process that never calls it keeps the default
// actions.
void PlatformCatchQuitSignals();
// True from the moment a caught quit signal arrived to the end of the run
// (also when PlatformProcessMessages has turned it into a close request):
// start-up ends after the step it came in.
bool PlatformQuitSignalArrived();
// The first call of main() in a program that may show the window's message
// boxes. Such a box is shown by a new start of the program's own file: in
// that start this shows the box, sends back the answer and ends the process
// there (its own exit, without the program's exit handlers: it holds
// nothing to put in order). In any other start it returns at once, and from
// then on boxes can be shown.
void PlatformEnterMessageBoxProcess();
// 1 when the user asked to close the window; `reset` non-zero clears it.
int32_t PlatformIsCloseRequested(int32_t reset = 0);
int32_t PlatformIsWindowActive();
int32_t PlatformSetRunInBackground(int32_t run);

// The callback runs after the display device was lost and made again (the
// window back end calls it when its renderer or its targets were reset).
int32_t PlatformSetRestoreCallback(void (*callback)());
void PlatformRunRestoreCallback();
// Keeps the mouse cursor inside the window's client area from its origin to
// (width, height) window pixels (clip non-zero) or releases it.
int32_t PlatformClipCursor(int32_t clip, int32_t width, int32_t height);

// The program's hook on the main window's messages. The window back ends
// report the window being maximised or restored (by the user or by
// PlatformSendSystemCommand) as the system command message with the
// command as `wparam`. The hook's result is not used.
constexpr uint32_t kPlatformMessageSystemCommand = 274;
constexpr int32_t kPlatformSystemMaximize = 61488;
constexpr int32_t kPlatformSystemRestore = 61728;
using PlatformWindowMessageHook = int32_t (*)(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
int32_t PlatformSetWindowMessageHook(PlatformWindowMessageHook hook);
// Maximises (kPlatformSystemMaximize) or restores (kPlatformSystemRestore)
// the window; the hook sees the command first.
int32_t PlatformSendSystemCommand(int32_t command);
int32_t PlatformIsWindowMaximized();

// Where the window and the displays are, in desktop pixels: rectangles as
// left, top, right, bottom.
// The display `index` (-1: the one under the mouse pointer); 0 or -1.
int32_t PlatformGetDisplayRect(int32_t index, int32_t rect[4]);
// The usable size of the window's display (without task bars and panels).
int32_t PlatformGetDesktopUsableSize(int32_t* width, int32_t* height);
// The window's frame on the desktop.
int32_t PlatformGetWindowRect(int32_t rect[4]);
int32_t PlatformSetWindowPosition(int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// The tool window: a second, small window beside the main one (the debug
// window of test play). The program draws its content into an image and
// hands it over; clicks and the close box reach the handler from
// PlatformProcessMessages. Headless it is an off-screen frame.

constexpr int32_t kPlatformToolClick = 1;  // a left click at (x, y)
constexpr int32_t kPlatformToolClose = 2;  // the close box
using PlatformToolWindowHandler = void (*)(int32_t event, int32_t x, int32_t y);
// 0, or -1 when the window cannot be made.
int32_t PlatformOpenToolWindow(std::string_view titleUtf8, int32_t x, int32_t y, int32_t width, int32_t height,
                               PlatformToolWindowHandler handler);
int32_t PlatformCloseToolWindow();
int32_t PlatformIsToolWindowOpen();
// Shows the image's pixels in the tool window (the image may be deleted
// afterwards).
int32_t PlatformPresentToolWindow(int32_t image);
// Gives the focus back to the main window.
int32_t PlatformFocusMainWindow();

// The system clipboard (UTF-8 text). Headless, the program keeps a clipboard
// of its own.
int32_t PlatformSetClipboardText(std::string_view textUtf8);
std::string PlatformGetClipboardText();

// ---------------------------------------------------------------------------
// Keyboard: 256 entries by DirectInput scan code (1 Esc, 28 Enter, 57 Space,
// 200 up, 203 left, 205 right, 208 down, ...), 1 = held.

int32_t PlatformGetKeyboardState(uint8_t keys[256]);

// ---------------------------------------------------------------------------
// Mouse, in drawing-area pixels (the window's scale taken out).

constexpr int32_t kPlatformMouseLeft = 1;
constexpr int32_t kPlatformMouseRight = 2;
constexpr int32_t kPlatformMouseMiddle = 4;

int32_t PlatformGetMousePosition(int32_t* x, int32_t* y);
// Moves the pointer to a drawing-area position.
int32_t PlatformSetMousePosition(int32_t x, int32_t y);
int32_t PlatformGetMouseButtons();
// Wheel notches since the last call (forward positive); `clear` 0 keeps them.
int32_t PlatformGetMouseWheel(int32_t clear = 1);
int32_t PlatformGetMouseVisible();
int32_t PlatformSetMouseVisible(int32_t visible);

// ---------------------------------------------------------------------------
// Game controllers. Pad numbers: 1 (or 4097, pad 1 with the keyboard) is the
// first controller.

// The pad in the DirectInput layout: axes -1000..1000, hats in hundredths of
// a degree clockwise from up (-1 centred), buttons 0 or 128.
struct PlatformJoypadDirectInputState {
  int32_t x = 0, y = 0, z = 0;
  int32_t rx = 0, ry = 0, rz = 0;
  int32_t slider[2] = {0, 0};
  int32_t pov[4] = {-1, -1, -1, -1};
  uint8_t buttons[32] = {};
};

// The pad in the XInput layout: buttons 0 or 1 (up, down, left, right,
// start, back, left thumb, right thumb, left shoulder, right shoulder, -, -,
// A, B, X, Y), triggers 0..255, sticks -32768..32767 (y up).
struct PlatformJoypadXInputState {
  uint8_t buttons[16] = {};
  uint8_t leftTrigger = 0, rightTrigger = 0;
  int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};

// Pad types: 0 other, 1 Xbox 360, 2 Xbox One, 3 DualShock 3, 4 DualShock 4,
// 5 DualSense, 6 Joy-Con (L), 7 Joy-Con (R), 8 Switch Pro, 9 other Switch pad.
constexpr int32_t kPlatformPadOther = 0;
constexpr int32_t kPlatformPadXbox360 = 1;
constexpr int32_t kPlatformPadXboxOne = 2;
constexpr int32_t kPlatformPadDualShock3 = 3;
constexpr int32_t kPlatformPadDualShock4 = 4;
constexpr int32_t kPlatformPadDualSense = 5;
constexpr int32_t kPlatformPadJoyConL = 6;
constexpr int32_t kPlatformPadJoyConR = 7;
constexpr int32_t kPlatformPadSwitchPro = 8;
constexpr int32_t kPlatformPadSwitchOther = 9;

// Bits: 1 down, 2 left, 4 right, 8 up, then 0x10 << k for button k + 1.
int32_t PlatformGetJoypadButtons(int32_t pad);
int32_t PlatformGetJoypadDirectInputState(int32_t pad, PlatformJoypadDirectInputState* state);
// 0 when the pad reads as an XInput pad (and fills the state), else -1.
int32_t PlatformGetJoypadXInputState(int32_t pad, PlatformJoypadXInputState* state);
// -1 without a pad.
int32_t PlatformGetJoypadType(int32_t pad);
// The pad's name as its driver gives it; empty without a pad.
std::string PlatformGetJoypadName(int32_t pad);
// 1 XInput, 0 another pad, -1 no pad.
int32_t PlatformIsJoypadXInput(int32_t pad);
// Stick travel below the zone (0..1) reads as 0.
int32_t PlatformSetJoypadDeadZone(int32_t pad, double zone);

// ---------------------------------------------------------------------------
// Touch points, in drawing-area pixels.

int32_t PlatformGetTouchCount();
int32_t PlatformGetTouchPoint(int32_t index, int32_t* x, int32_t* y, int32_t* id = nullptr, int32_t* device = nullptr);
