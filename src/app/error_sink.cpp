#include "app/error_sink.h"

#include "app/debug_window.h"
#include "app/error_reporter_screen.h"
#include "app/game_scene.h"
#include "data/error_report.h"
#include "data/text/char_codes.h"
#include "interpreter/interpreter_run.h"
#include "platform/platform.h"
#include "state/event_location.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/value_watch.h"
#include "world/save_variables.h"

namespace {

// The default font size the error screen leaves behind (the platform's
// initial size); screens that draw with the default font set theirs first.
constexpr int32_t kDefaultFontSizeAfterReport = 16;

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

// A game that ends during a report runs no further command in this frame.
void EndTheGame() {
  gGameRunState.frameCommandCount = kFrameCommandLimit;
  gGameRunState.mainState = kMainQuit;
}

class ShellErrorSink final : public ErrorSink {
 public:
  bool TakesReports() override { return gGameRunState.reloadPending == 0 && gGameRunState.mainState >= kMainRunning; }

  void FlushPendingSaves() override { ::FlushPendingSaves(); }

  std::string EventLocation() override { return RunningEventLocationText(); }

  void Show(const std::string& line1, const std::string& line2, const std::string& line3) override {
    // A mask over the screen would hide the box.
    PlatformSetMaskEnabled(0);
    if (gGameRunState.mainState == kMainQuit) {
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

  void DebugTextChanged() override { gDebugWindowDirty = 1; }
};

ShellErrorSink gShellErrorSink;

}  // namespace

void InstallShellErrorSink() { InstallErrorSink(&gShellErrorSink); }
