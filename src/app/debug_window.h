// The debug window of test play: a small second window beside the game's
// that shows the tail of the debug text, with a button that saves the whole
// text to "DebugLog.txt". Also the main window's hook, which keeps
// gWindowMaximized, and the monitor rectangle that start-up records.
#pragma once

#include <cstddef>
#include <cstdint>

// The window's layout in pixels.
constexpr int32_t kDebugWindowWidth = 200;
constexpr int32_t kDebugWindowHeight = 440;
constexpr int32_t kDebugTextHeight = 410;                      // the text area from the top
constexpr int32_t kDebugSaveButton[4] = {140, 414, 198, 438};  // left, top, right, bottom
// The tail of the debug text the window shows, in bytes.
constexpr size_t kDebugWindowTextBytes = 2000;

// Opens the window beside the main one (right of it, kept 200 pixels inside
// the monitor's right edge), empties the debug text and asks for a refresh.
void OpenDebugWindow();
void CloseDebugWindow();
// Draws the last 2,000 bytes of the debug text, the end in view; clears
// gDebugWindowDirty. Does nothing but that while the window is closed.
void RefreshDebugWindow();
// The window's events: the close box closes it, a click on the save button
// saves the debug log while the game keeps running.
void DebugWindowProc(int32_t event, int32_t x, int32_t y);
// The main window's hook: the maximise and restore commands set and clear
// gWindowMaximized.
int32_t MainWindowHook(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
// Start-up: the rectangle of the display under the mouse pointer goes to
// gMonitorRect when Game.ini names no display.
void RecordMonitorRect();
