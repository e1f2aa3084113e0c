// The error reporter, on the floor of the first files that report: errors
// found while the game runs are sent here from every floor. A report goes to
// the error log and then to the sink that the shell installs at start-up: it
// is shown over the screen until the player presses a key, joins the
// test-play debug text and becomes the last error text the game can read
// (system string 54); then the game goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where reports go, and what only the running program knows of them. The
// shell installs its sink once at start-up (InstallShellServices: the error
// box with its wait, the debug window, the pending saves, the end of the
// game), and the tests' main installs the same. Without a sink (a fuzz
// target) every report is dropped.
class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  // False while reports are dropped: a reload of the game data is pending,
  // or the game does not run (main state word 0 or less, as in start-up).
  virtual bool TakesReports() = 0;
  // Writes the save files changed in the cache but not yet written, before
  // a report that asks for it (see ReportError).
  virtual void FlushPendingSaves() = 0;
  // The location line of an event error (see ErrorLocationText).
  virtual std::string EventLocation() = 0;
  // Shows a report whose lines went to the error log (the game folder taken
  // off), adds it to the debug text and waits for the player; ends the game
  // when the window goes away.
  virtual void Show(const std::string& text1, const std::string& text2, const std::string& text3) = 0;
  // The debug text changed: the debug window shows it again.
  virtual void DebugTextChanged() = 0;
};
// Installs the sink (null: none) and returns the one it replaces.
ErrorSink* InstallErrorSink(ErrorSink* sink);

// The location of the running event that reports and debug lines name. The
// dispatcher publishes it before every command, and a page refresh
// publishes its map event around the route check and puts the previous
// location back; so it is a plain store.
struct EventLocation {
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t line = -1;
};
extern EventLocation gEventLocation;
inline EventLocation GetEventLocation() { return gEventLocation; }
inline void PublishEventLocation(const EventLocation& location) { gEventLocation = location; }

// The test-play debug text, in the game's code page: the reports, the
// watches' lines and the debug-text command's texts.
extern std::string gDebugText;

// Reports an error with three texts (as a rule message, location and detail,
// in the order each caller gives). With flushSaves set the pending saves are
// written first (the save writers pass 0). Silent while a reload is pending
// or the game is not running. When the window is closed while the report is
// shown (or the display is lost), the game ends: main state word -1 and the
// frame's command counter at the cap.
void ReportError(uint8_t flushSaves, std::string_view text1, std::string_view text2, std::string_view text3);

// The location line of an event error: "Process mark:[" with the running
// interpreter's map event, common event and line, and, when it was called by
// another event, the chain of its callers (the sink's EventLocation; empty
// without a sink).
std::string ErrorLocationText();

// Cuts a UTF-8 text at about byte `at` without splitting a character: the
// cut moves back to the start of the character it would fall into.
size_t Utf8CutPoint(std::string_view text, size_t at);

// The test-play debug text (gDebugText), in the game's code page: the error
// reporter's reports, the watches' lines and the debug-text command's texts.
// Each change asks the debug window to show the text again.
void AppendDebugText(const std::string& codePageText);
void ClearDebugText();
// Asks the debug window to show the text again without changing it.
void MarkDebugTextChanged();

// True while ReportError drops every report (no sink, or the sink takes none).
bool ErrorReporterIsSilent();
