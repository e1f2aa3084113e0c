// The error reporter's log road: reports are appended to the error log. The
// on-screen box, the debug text and the last-error text come with the
// application shell.
#include "app/error_reporter.h"

#include "app/error_reporter_state.h"
#include "app/game_paths.h"
#include "data/error_log.h"
#include "state/run_state.h"

namespace {

PendingSavesFlusher gPendingSavesFlusher = nullptr;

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

}  // namespace

void SetPendingSavesFlusher(PendingSavesFlusher flusher) { gPendingSavesFlusher = flusher; }

bool ErrorReporterIsSilent() { return gGameRunState.reloadPending != 0 || gGameRunState.mainState <= 0; }

void ReportError(uint8_t flushSaves, std::string_view text1, std::string_view text2, std::string_view text3) {
  if (ErrorReporterIsSilent()) return;
  if (flushSaves != 0 && gPendingSavesFlusher) gPendingSavesFlusher();
  AppendErrorLog(StripGameFolder(text1, true));
  AppendErrorLog(StripGameFolder(text2, false));
  AppendErrorLog(StripGameFolder(text3, false));
  AppendErrorLog("--------------------");
}

// The location of an event error needs the running interpreter; until the
// interpreters exist no event runs, so there is no location to give.
std::string ErrorLocationText() { return {}; }
