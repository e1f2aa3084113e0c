// The error reporter's entry points, declared here for every floor of the
// program and implemented by the application shell. The error reporter is
// where errors found while the game runs are sent: a report goes to the
// error log, is shown over the screen until the player presses a key, joins
// the test-play debug text and becomes the last error text the game can read
// (system string 54); then the game goes on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Game_Interpreter;

// Reports an error with three texts (as a rule message, location and detail,
// in the order each caller gives). With flushSaves set the pending saves are
// written first (the save writers pass 0). Silent while a reload is pending
// or the game is not running. When the window is closed while the report is
// shown (or the display is lost), the game ends: main state word -1 and the
// frame's command counter at the cap.
void ReportError(uint8_t flushSaves, std::string_view text1, std::string_view text2, std::string_view text3);

// The location line of an event error: "Process mark:[" with the running
// interpreter's map event, common event and line, and, when it was called by
// another event, the chain of its callers.
std::string ErrorLocationText();

// The chain of calling events as text, one entry per interpreter ("Ev12  line3",
// "Common5 line0"): with outward set from `interpreter` out to the outermost
// caller (" <- " between entries), else from the outermost caller inward
// along the first children (" -> "); each separator is followed by CR LF.
// Empty for a null interpreter.
std::string InterpreterChainText(const Game_Interpreter* interpreter, uint8_t outward);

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

// What ReportError runs first when asked to flush the pending saves (none
// until the save system installs FlushPendingSaves).
using PendingSavesFlusher = void (*)();
void SetPendingSavesFlusher(PendingSavesFlusher flusher);

// True while ReportError drops every report: a reload of the game data is
// pending (gGameRunState.reloadPending), or the main state word
// (gGameRunState.mainState) is 0 or less, as during start-up.
bool ErrorReporterIsSilent();
