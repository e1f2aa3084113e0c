/*
 * Builds the location text of event error reports from the running interpreters.
 * RunningEventLocationText writes the current interpreter's map event, common event and line, or
 * the published location when none runs, then appends its callers from InterpreterChainText
 * flattened by WithoutCrLf. Chain walks follow callerInterpreter outward or the first child
 * inward, capped at a fixed entry count.
 */
#include "state/event_location.h"

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "state/game_interpreter.h"
#include "state/run_state.h"

namespace {

// With both ids set the entry reads "Ev12 Common5 line3"; with only a map event it reads "Ev12
// line3", with two spaces.
std::string ChainEntry(const Game_Interpreter& in) {
  const bool mapEvent = in.mapEvent != -1;
  const bool commonEvent = in.commonEvent != -1;
  // While it has children, the interpreter stands one line past the call
  // that runs.
  const int32_t line = in.childInterpreters.empty() ? in.line : in.line - 1;
  std::string entry;
  if (mapEvent) entry += "Ev" + std::to_string(in.mapEvent) + " ";
  if (commonEvent) entry += "Common" + std::to_string(in.commonEvent);
  entry += " line" + std::to_string(line);
  return entry;
}

// The pieces come from the message catalogue, and an id of -1 leaves its piece out.
std::string LocationPieces(int32_t mapEvent, int32_t commonEvent, int32_t line) {
  std::string text = GetMessageText("処理地点:【");
  if (mapEvent != -1) text += FormatText(GetMessageText("マップEv %d "), {mapEvent});
  if (commonEvent != -1) text += FormatText(GetMessageText("コモンEv %d "), {commonEvent});
  text += FormatText(GetMessageText("行 %d 】"), {line});
  return text;
}

// Drops each CR LF pair whole, so " <- \r\nEv3" becomes " <- Ev3"; a lone CR or LF is kept.
std::string WithoutCrLf(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string InterpreterChainText(const Game_Interpreter* interpreter, uint8_t outward) {
  if (!interpreter) return {};
  std::string text;
  // The chains are bounded by the call depth limit; the guard keeps a
  // damaged chain (a caller loop) from running forever.
  constexpr int32_t kMaxEntries = Game_Interpreter::kMaxCallDepth + 2;
  int32_t entries = 0;
  if (outward) {
    for (const Game_Interpreter* in = interpreter; in && entries < kMaxEntries; in = in->callerInterpreter, ++entries) {
      if (entries > 0) text += " <- \r\n";
      text += ChainEntry(*in);
    }
    return text;
  }
  // The outermost caller is found first, under the same cap, so the inward walk starts at the top
  // of the chain.
  const Game_Interpreter* outermost = interpreter;
  for (int32_t steps = 0; outermost->callerInterpreter && steps < kMaxEntries; ++steps) {
    outermost = outermost->callerInterpreter;
  }
  for (const Game_Interpreter* in = outermost; in && entries < kMaxEntries; ++entries) {
    if (entries > 0) text += " -> \r\n";
    text += ChainEntry(*in);
    in = in->childInterpreters.empty() ? nullptr : &in->childInterpreters.front();
  }
  return text;
}

std::string RunningEventLocationText() {
  const Game_Interpreter* current = gGameRunState.currentInterpreter;
  if (!current) {
    const EventLocation where = GetEventLocation();
    return LocationPieces(where.mapEvent, where.commonEvent, where.line);
  }
  std::string text = LocationPieces(current->mapEvent, current->commonEvent, current->line);
  // Only the callers are listed here, because the current interpreter is already written above.
  if (current->callerInterpreter) {
    text += "       <=[ " + WithoutCrLf(InterpreterChainText(current->callerInterpreter, 1)) + " ]";
  }
  return text;
}
