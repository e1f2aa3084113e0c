// The error reporter: reports lose the game folder's path, go to the error
// log and then to the installed sink, which shows them and waits.
#include "data/error_report.h"

#include <utility>

#include "data/error_log.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"

EventLocation gEventLocation;
std::string gDebugText;

namespace {

ErrorSink* gErrorSink = nullptr;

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

ErrorSink* InstallErrorSink(ErrorSink* sink) { return std::exchange(gErrorSink, sink); }

bool ErrorReporterIsSilent() { return gErrorSink == nullptr || !gErrorSink->TakesReports(); }

std::string ErrorLocationText() { return gErrorSink ? gErrorSink->EventLocation() : std::string(); }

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
  if (flushSaves != 0) gErrorSink->FlushPendingSaves();
  const std::string line1 = StripGameFolder(text1, true);
  const std::string line2 = StripGameFolder(text2, false);
  const std::string line3 = StripGameFolder(text3, false);
  AppendErrorLog(line1);
  AppendErrorLog(line2);
  AppendErrorLog(line3);
  AppendErrorLog("--------------------");
  gErrorSink->Show(line1, line2, line3);
}

void AppendDebugText(const std::string& codePageText) {
  gDebugText += codePageText;
  MarkDebugTextChanged();
}

void ClearDebugText() {
  gDebugText.clear();
  MarkDebugTextChanged();
}

void MarkDebugTextChanged() {
  if (gErrorSink) gErrorSink->DebugTextChanged();
}
