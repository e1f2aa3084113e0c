// The error reporter: the log, the box over the screen with its wait, the
// debug text and the last error text. Reports are dropped while a reload is
// pending or the game does not run.
#include "data/error_report.h"

#include "app/error_reporter_screen.h"
#include "interpreter/value_watch.h"
#include "app/frame_pending.h"
#include "data/game_paths.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/char_codes.h"
#include "data/error_log.h"
#include "platform/platform.h"
#include "state/run_state.h"
#include "world/world_seams.h"

namespace {

PendingSavesFlusher gPendingSavesFlusher = nullptr;

// The frame's command cap: a game that ends during a report runs no further
// command in this frame.
constexpr int32_t kFrameCommandCap = 5000000;
// The default font size the error screen leaves behind (the platform's
// initial size); screens that draw with the default font set theirs first.
constexpr int32_t kDefaultFontSizeAfterReport = 16;

// The first line loses everything up to and including the game folder's
// path wherever it stands; the others only a path at their very start.
std::string StripGameFolder(std::string_view text, bool anywhere) {
  if (gGameFolder.empty()) return std::string(text);
  if (anywhere) {
    size_t at = text.find(gGameFolder);
    if (at != std::string_view::npos) return std::string(text.substr(at + gGameFolder.size()));
  } else if (text.substr(0, gGameFolder.size()) == gGameFolder) {
    return std::string(text.substr(gGameFolder.size()));
  }
  return std::string(text);
}

std::string ToGameCodePage(const std::string& text) { return Utf8ToCodePage(text, GameLocaleName()); }

// The debug text gets the report and where it happened, in the game's code
// page.
void AppendReportToDebugText(const std::string& text1, const std::string& text2, const std::string& text3) {
  const EventLocation where = GetEventLocation();
  const std::string marker = DebugLocationMark(where.mapEvent, where.commonEvent, where.line);
  gDebugText += ToGameCodePage(text1) + "\r\n";
  gDebugText += ToGameCodePage(text2) + "\r\n";
  gDebugText += ToGameCodePage(text3);
  gDebugText += ToGameCodePage(marker) + "\r\n";
}

void EndTheGame() {
  gGameRunState.frameCommandCount = kFrameCommandCap;
  gGameRunState.mainState = -1;
}

}  // namespace

void SetPendingSavesFlusher(PendingSavesFlusher flusher) { gPendingSavesFlusher = flusher; }

bool ErrorReporterIsSilent() { return gGameRunState.reloadPending != 0 || gGameRunState.mainState <= 0; }

size_t Utf8CutPoint(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  // Continuation bytes are 10xxxxxx; step back to the character's first
  // byte (at most three steps for valid text).
  size_t cut = at;
  while (cut > 0 && at - cut < 3 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  if ((static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) return at;  // not UTF-8: cut where asked
  return cut;
}

void ReportError(uint8_t flushSaves, std::string_view text1, std::string_view text2, std::string_view text3) {
  if (ErrorReporterIsSilent()) return;
  // A mask over the screen would hide the box.
  PlatformSetMaskEnabled(0);
  if (flushSaves != 0 && gPendingSavesFlusher) gPendingSavesFlusher();
  const std::string line1 = StripGameFolder(text1, true);
  const std::string line2 = StripGameFolder(text2, false);
  const std::string line3 = StripGameFolder(text3, false);
  AppendErrorLog(line1);
  AppendErrorLog(line2);
  AppendErrorLog(line3);
  AppendErrorLog("--------------------");

  if (PlatformIsDisplayModeLost() || gGameRunState.mainState == -1) {
    EndTheGame();
    return;
  }
  DrawErrorBox(line1, line2, line3);
  AppendReportToDebugText(line1, line2, line3);
  gGameRunState.lastErrorText = line1 + "\n" + line2 + "\n" + line3;
  RefreshDebugWindow();
  PlatformProcessMessages();
  if (PlatformProcessMessages() != 0 || !WaitForErrorConfirm()) {
    EndTheGame();
    return;
  }
  PlatformSetDefaultFontSize(kDefaultFontSizeAfterReport);
}
