/*
 * Runs the test-play debug window. OpenDebugWindow places and opens a platform tool window,
 * empties gDebugText and sets the open and dirty flags. RefreshDebugWindow draws into a temporary
 * target, presents it and clears the dirty flag. The platform passes the window's events through
 * ToolWindowEvent to DebugWindowProc, which closes the window or saves the log. RecordMonitorRect
 * fills gMonitorRect at start-up, which OpenDebugWindow reads for placement.
 */
#include "app/debug_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/debug_log.h"
#include "app/game_scene.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/player_text.h"
#include "data/error_report.h"
#include "data/text/char_codes.h"
#include "data/text/text_code_escapes.h"
#include "platform/platform.h"
#include "state/shell_values.h"

namespace {

constexpr int32_t kLineHeight = 14;
constexpr int32_t kTextMargin = 3;

// The lines of the text, CR LF or LF ending a line.
std::vector<std::string> SplitLines(const std::string& text) {
  // Starts with one empty line, so empty text yields one line and a trailing LF yields a final
  // empty line; a lone CR stays in the text.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped and the LF then ends the line, so "a\r\nb" gives "a" and
    // "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') {
      lines.emplace_back();
      continue;
    }
    lines.back() += text[i];
  }
  return lines;
}

// The text the window shows: the tail of the debug text (in the game's code
// page; a cut inside a character becomes a replacement mark) as UTF-8.
std::string ShownText() {
  const std::string& all = gDebugText;
  // The tail is cut on raw bytes before backslash codes are decoded, so the 2,000 bytes count
  // undecoded codes.
  const std::string tail = all.size() > kDebugWindowTextBytes ? all.substr(all.size() - kDebugWindowTextBytes) : all;
  int32_t length = 0;
  return CodePageToUtf8(DecodeBackslashCodes(tail), &length, GameLocaleName());
}

void DrawWindow(int32_t target) {
  // The caller's draw target and blend mode are saved here and restored at the end, so its drawing
  // is not disturbed.
  const int32_t savedTarget = PlatformGetDrawTarget();
  int32_t savedMode = 0;
  int32_t savedParameter = 0;
  PlatformGetBlendMode(&savedMode, &savedParameter);
  PlatformSetDrawTarget(target);
  PlatformSetBlendMode(0, 255);
  const int32_t font = PlatformCreateFont(GetMessageText("Meiryo"), 12, 1, 2);
  const uint32_t black = PlatformGetColorCode(0, 0, 0);
  const uint32_t grey = PlatformGetColorCode(160, 160, 160);
  PlatformDrawBox(0, 0, kDebugWindowWidth, kDebugWindowHeight, PlatformGetColorCode(240, 240, 240), 1);
  PlatformDrawBox(0, 0, kDebugWindowWidth, kDebugTextHeight, PlatformGetColorCode(255, 255, 255), 1);
  PlatformDrawBox(0, 0, kDebugWindowWidth, kDebugTextHeight, grey, 0);

  // The end of the text in view, as a read-only edit box scrolled down.
  const std::vector<std::string> lines = SplitLines(ShownText());
  // (410 - 6) / 14 = 28 rows fit in the text area.
  const int32_t rows = (kDebugTextHeight - 2 * kTextMargin) / kLineHeight;
  // Only the last 28 lines are drawn; shorter text starts at its first line.
  const size_t first = lines.size() > static_cast<size_t>(rows) ? lines.size() - rows : 0;
  int32_t y = kTextMargin;
  for (size_t i = first; i < lines.size(); ++i, y += kLineHeight)
    PlatformDrawTextWithFont(kTextMargin, y, lines[i].c_str(), black, font);

  const auto& b = kDebugSaveButton;
  const int32_t small = PlatformCreateFont(GetMessageText("Meiryo"), 10, 1, 2);
  PlatformDrawTextWithFont(0, b[1] + 6, PlayerText(" F3:デバッグウィンドウ切換", " F3:Debug window on/off"), black,
                           small);
  PlatformCloseHandle(small);
  PlatformDrawBox(b[0], b[1], b[2], b[3], PlatformGetColorCode(225, 225, 225), 1);
  PlatformDrawBox(b[0], b[1], b[2], b[3], grey, 0);
  const char* label = PlayerText("ログ保存", "Save log");
  // The label is centred between the button's edges: x = (140 + 198 - width) / 2.
  const int32_t labelWidth = PlatformGetTextWidthWithFont(label, -1, font);
  PlatformDrawTextWithFont((b[0] + b[2] - labelWidth) / 2, b[1] + 5, label, black, font);

  PlatformCloseHandle(font);
  PlatformSetDrawTarget(savedTarget);
  PlatformSetBlendMode(savedMode, savedParameter);
}

void ToolWindowEvent(int32_t event, int32_t x, int32_t y) { DebugWindowProc(event, x, y); }

}  // namespace

void OpenDebugWindow() {
  int32_t main[4] = {0, 0, 0, 0};
  PlatformGetWindowRect(main);
  // Without a recorded monitor (a display named in Game.ini) the right edge
  // of the display the game uses keeps the window on the screen.
  int32_t monitorRight = gMonitorRect[2];
  // All zeros means no rectangle was recorded. The platform is then asked for display
  // gDisplayNumber - 1, or -1 when no display is numbered.
  if (gMonitorRect == std::array<int32_t, 4>{0, 0, 0, 0}) {
    int32_t display[4] = {0, 0, 0, 0};
    if (PlatformGetDisplayRect(gDisplayNumber > 0 ? gDisplayNumber - 1 : -1, display) == 0) monitorRight = display[2];
  }
  // With the main window's right edge at 660 and the monitor's at 1920, x is 662. With the edge at
  // 1800, x is 1720.
  const int32_t x = std::min(main[2] + 2, monitorRight - 200);
  PlatformOpenToolWindow(PlayerText("デバッグウィンドウ", "Debug Window"), x, main[1], kDebugWindowWidth,
                         kDebugWindowHeight, ToolWindowEvent);
  PlatformFocusMainWindow();
  gDebugText.clear();
  gDebugWindowDirty = 1;
  gDebugWindowOpen = 1;
}

void CloseDebugWindow() {
  gDebugWindowOpen = 0;
  PlatformCloseToolWindow();
}

void RefreshDebugWindow() {
  // Both the platform and the flag must report the window open; otherwise only the dirty flag is
  // cleared, so the request does not linger.
  if (PlatformIsToolWindowOpen() != 1 || gDebugWindowOpen != 1) {
    gDebugWindowDirty = 0;
    return;
  }
  const int32_t image = PlatformMakeDrawTarget(kDebugWindowWidth, kDebugWindowHeight);
  // -1 means no target could be made; that frame is skipped, but the dirty flag is still cleared.
  if (image != -1) {
    DrawWindow(image);
    PlatformPresentToolWindow(image);
    PlatformDeleteHandle(image);
  }
  gDebugWindowDirty = 0;
}

void DebugWindowProc(int32_t event, int32_t x, int32_t y) {
  if (event == kPlatformToolClose) {
    CloseDebugWindow();
    return;
  }
  const auto& b = kDebugSaveButton;
  // The button's right and bottom edges are exclusive.
  if (event == kPlatformToolClick && x >= b[0] && x < b[2] && y >= b[1] && y < b[3]) {
    // Running in the background stays on while the file is written and its program opens, then
    // returns to gRunInBackgroundSetting.
    PlatformSetRunInBackground(1);
    SaveDebugLog();
    PlatformSetRunInBackground(gRunInBackgroundSetting);
    PlatformFocusMainWindow();
  }
}

int32_t MainWindowHook(void*, uint32_t message, uint64_t wparam, int64_t) {
  // Other messages and commands pass untouched, and 0 is always returned.
  if (message == kPlatformMessageSystemCommand && wparam == kPlatformSystemMaximize) gWindowMaximized = 1;
  if (message == kPlatformMessageSystemCommand && wparam == kPlatformSystemRestore) gWindowMaximized = 0;
  return 0;
}

void RecordMonitorRect() {
  // A positive gDisplayNumber means Game.ini names a display; then nothing is recorded and
  // gMonitorRect keeps its value.
  if (gDisplayNumber > 0) return;
  int32_t rect[4] = {0, 0, 0, 0};
  if (PlatformGetDisplayRect(-1, rect) == 0) gMonitorRect = {rect[0], rect[1], rect[2], rect[3]};
}
