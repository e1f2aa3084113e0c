// The keys that act outside the game's own events: the clipboard (F2), the
// debug window (F3), the window size (F4), the information line (F8), the
// cursor lock (F9), full screen or the data reload of test play (F11), the
// test-play pages (F7, F9), the reset to the title (F12) and screenshots
// (PrintScreen).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Once per frame after the frame update, and again from the loops that wait
// for a key outside it (the error screen, the screenshot confirmation).
void HandleFunctionKeys();
// F2: the highlighted choice's text, else the text of the topmost string
// picture under the mouse, without its text codes, to the clipboard.
void CopySelectedTextToClipboard();

// The screenshot's file name for a local time:
// "ScreenShot_<year>_<month><day>_<hour>_<minute>_<second>.png".
std::string ScreenshotFileName(const std::tm& local);
// Takes a screenshot at that time into the game folder: the back buffer as
// PNG under ScreenshotFileName (with "_2", "_3" ... added when a file of
// that name exists, so that two shots in one second both stay), then the
// confirmation over the screen until a key. A file that cannot be written
// is reported and no confirmation is shown. Returns the path written, or
// "" on failure.
std::string TakeScreenshot(std::time_t now);
