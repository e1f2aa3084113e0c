// The back ends behind the Platform operations. A program chooses one at
// its start (PlatformChooseBackend: VARN_BACKEND=headless selects the
// headless back end, anything else the window back end); tests and
// benchmarks select one by name. The back ends live in files of their own,
// so a program that never chooses (the loaders' fuzz targets) links neither
// and gets a bare one: message boxes only as their lines on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/render/surface.h"

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;
  virtual const char* Name() const = 0;
  virtual PlatformMessageBoxAnswer ShowMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                                  PlatformMessageBoxButtons buttons) = 0;
  virtual int64_t NowUs() = 0;
  virtual void Wait(int32_t milliseconds) = 0;
  // The tick count (PlatformGetTickCount); the default reads the system's
  // boot clock.
  virtual uint32_t TickCount();
  // The back buffer changed size (PlatformSetScreenMode).
  virtual void ScreenModeChanged(int32_t width, int32_t height) {}
  // Shows a finished frame (PlatformFlipScreen).
  virtual void Present(const PixelStore& frame) {}
  // Opens the window (PlatformInit): 0 or -1.
  virtual int32_t Init() { return 0; }
  // Reads pending events into the device state (PlatformProcessMessages).
  virtual void PumpEvents() {}
  // The window settings of the device state changed.
  virtual void ApplyWindowSettings() {}
  virtual void WarpMouse(int32_t x, int32_t y) {}
  // Keeps the mouse inside the window's top-left width x height pixels, or
  // lets it go.
  virtual void ClipCursor(bool clip, int32_t width, int32_t height) {}
  virtual void* WindowHandle() { return nullptr; }
  // Maximises or restores the window (DeviceState::maximized is set).
  virtual void SetMaximized(bool maximized) {}
  // Fills the display rectangle / usable size / window frame from the
  // display server; the defaults keep DeviceState's values.
  virtual bool DisplayRect(int32_t index, int32_t rect[4]) { return false; }
  virtual bool UsableSize(int32_t* width, int32_t* height) { return false; }
  virtual bool WindowRect(int32_t rect[4]) { return false; }
  virtual void MoveWindow(int32_t x, int32_t y) {}
  // The tool window of DeviceState opened, its frame changed, closed.
  virtual bool OpenToolWindow() { return true; }
  virtual void PresentToolWindow() {}
  virtual void CloseToolWindow() {}
  virtual void FocusMainWindow() {}
  // The system clipboard's text (UTF-8); the base keeps a clipboard of the
  // program's own (the headless back end, or no display).
  virtual void SetClipboardText(std::string_view textUtf8) { clipboard_ = std::string(textUtf8); }
  virtual std::string ClipboardText() { return clipboard_; }
  // Text input from the keyboard (and the input method) on or off.
  virtual void SetTextInputActive(bool active) {}

 private:
  std::string clipboard_;
};

PlatformBackend& PlatformGetBackend();
// Replaces the back end (taking ownership).
void PlatformSetBackend(PlatformBackend* backend);
// Whether a back end was set (not the bare one made for lack of a choice).
bool PlatformBackendChosen();
// Replaces the back end ("headless" or "sdl"); for tests and benchmarks.
void PlatformSelectBackend(std::string_view name);
// The names of the back ends: "headless" and "sdl" (the window).
bool PlatformIsBackendName(std::string_view name);
// The program's start: the back end VARN_BACKEND names (the window when it
// names none), unless one was chosen already.
void PlatformChooseBackend();
std::string_view PlatformBackendName();

PlatformBackend* CreateHeadlessBackend();
PlatformBackend* CreateSdlBackend();

// The line every message box also is on standard error, so that whoever
// started the player from a terminal or a script reads why it waits:
// "caption: text" ("text" when the caption is empty), each line break with
// the blanks around it as one space. The box itself shows the text as given.
std::string PlatformMessageBoxLine(std::string_view textUtf8, std::string_view captionUtf8);
// Writes that line with the player's prefix (PlatformPrintLine); each back
// end does so before it shows or records a box.
void PlatformSayMessageBox(std::string_view textUtf8, std::string_view captionUtf8);

// Headless back end: input comes from a script named by the environment
// variable VARN_INPUT_SCRIPT (or handed to PlatformHeadlessLoadInputScript).
// One event a line; "#" starts a comment; blank lines are skipped:
//   <frame> <event> [arguments]
// <frame> is the number of frames shown so far (PlatformFlipScreen calls):
// the event applies at the first PlatformProcessMessages once that many
// frames were shown, so frame 0 events apply at once. Events:
//   key+ NAME / key- NAME        a key goes down / up (NAME as ESC, Z, UP,
//                                F5, LSHIFT, SPACE, ENTER, 1, or #code)
//   tap NAME                     down now, up one frame later
//   quicktap NAME                down and up at once, before the next frame
//                                (an instant tap, as on-screen keyboards
//                                and xdotool send it: the next input read
//                                sees the key held, the one after released;
//                                a "+" and a "-" line of one frame do the
//                                same for mouse and pad buttons)
//   mouse X Y                    the pointer moves (drawing-area pixels)
//   button+ left|right|middle    a mouse button goes down (button- up)
//   wheel N                      N wheel notches (forward positive)
//   pad TYPE                     pad 1 connects (xbox360, xboxone, ps4,
//                                ps5, switchpro, other) or "pad none"
//   padbutton+ NAME / padbutton- NAME   a, b, x, y, back, start, lb, rb,
//                                up, down, left, right, ls, rs, guide
//   padaxis NAME VALUE           lx, ly, rx, ry, lt, rt (-32768..32767)
//   touch+ ID X Y / touch- ID    a touch point goes down (or moves) / up
//   active 0|1                   the window loses or gains the focus
//   close                        the user closes the window
//   answer ok|cancel|yes|no      queues the next message box's answer
//   shot FILE.png                the frame shown last (frame <frame>) is
//                                written as a PNG file
//   toolclick X Y / toolclose    a click into the tool window / its close box
//   toolshot FILE.png            the tool window's frame as a PNG file
//   text STRING                  STRING (the rest of the line, UTF-8) is
//                                typed into the active text-input field
// A line that cannot be read is reported on standard error and skipped.
bool PlatformHeadlessLoadInputScript(std::string_view text);
// Events of the script due by the frames shown so far, not played yet.
int32_t PlatformHeadlessDueInputEvents();
void PlatformHeadlessResetDevices();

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
// The boxes recorded so far, which are then forgotten (queued answers stay).
std::vector<HeadlessMessageBox> PlatformHeadlessTakeMessageBoxes();
// Forgets the recorded boxes and the queued answers.
void PlatformHeadlessClearMessageBoxes();
// Whether each box is also written to standard error as it comes (on at the
// start). The tests turn it off while they catch and check the boxes they
// expect, so that a passing test run stays quiet.
void PlatformHeadlessEchoMessageBoxes(bool echo);
void PlatformHeadlessAdvanceUs(int64_t microseconds);

// The last frame the headless back end was shown (empty before the first).
PixelStore PlatformHeadlessLastFrame();
// The tool window's last frame (empty while it is closed).
PixelStore PlatformHeadlessToolFrame();
// The desktop the headless back end reports: the display's size and its
// usable part.
void PlatformHeadlessSetDesktop(int32_t width, int32_t height, int32_t usableWidth, int32_t usableHeight);
int32_t PlatformHeadlessPresentCount();
