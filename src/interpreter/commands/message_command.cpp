// The message, choices and debug-text commands (101, 102, 106, 107), and how
// the message and choice windows release the event that waits for them.
#include <cstdlib>
#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/command_code.h"
#include "data/text/char_codes.h"
#include "data/text/text_utils.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/event_text.h"
#include "platform/platform.h"
#include "presentation/message_window.h"
#include "presentation/picture_shell.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/value_watch.h"
#include "state/window_waiters.h"

namespace {

// Only the first ten choices get a slot in choiceTexts; any later ones appear only in the joined
// choiceText.
constexpr size_t kChoiceSlots = 10;

// While either text is non-empty, the message and choice commands return NotDone instead of
// starting.
bool WindowBusy() { return !gGameRunState.messageText.empty() || !gGameRunState.choiceText.empty(); }

// Hands the choices of `command` to the choice window. False when every
// choice text is empty: the cancel case is then entered at once, no window.
bool SetUpChoices(Game_Interpreter& in, const EventCommand& command) {
  Game_RunState& rs = gGameRunState;
  // The option word holds the count in bits 0 to 3, the cancel case plus 2 in bits 4 to 7, and
  // choiceOptions in bits 8 to 11.
  const int32_t options = command.args.size() > 1 ? command.args[1] : 0;
  rs.choiceCount = options & 15;
  rs.choiceCloseRequest = 0;
  for (std::string& slot : rs.choiceTexts) slot.clear();
  rs.choiceText.clear();
  bool allEmpty = true;
  for (size_t i = 0; i < command.strings.size(); ++i) {
    // Each choice is expanded and added to choiceText with its own newline, including the last
    // one.
    const std::string t = ExpandForEvent(in, command.strings[i]);
    rs.choiceText += t;
    rs.choiceText += "\n";
    if (i < kChoiceSlots) rs.choiceTexts[i] = t;
    if (!t.empty()) allEmpty = false;
  }
  in.messageWait = 1;
  // For example, options 0x35 give a count of 5 and a field of 3, so choiceCancelCase is 1.
  rs.choiceCancelCase = ((options >> 4) & 15) - 2;
  rs.choiceOptions = (options >> 8) & 15;
  const int32_t indent = in.currentCommand != nullptr ? in.currentCommand->indent : 0;
  // With no visible choice, the window text is cleared and a close is requested. The branch state
  // is set to the raw cancel field (cancel case + 2), and messageWait is dropped so the event goes
  // on at once.
  if (allEmpty) {
    rs.choiceCloseRequest = 1;
    rs.messageCloseRequest = 0;
    rs.choiceText.clear();
    rs.choiceWaiter = &in;
    rs.choiceIndent = indent;
    in.SetBranchState(indent, rs.choiceCancelCase + 2);
    in.messageWait = 0;
    return false;
  }
  rs.choiceIndent = indent;
  rs.choiceWaiter = &in;
  return true;
}

CommandResult ShowMessage(Game_Interpreter& in) {
  if (WindowBusy()) return CommandResult::NotDone;
  Game_RunState& rs = gGameRunState;
  // A command with no string shows an expansion of the empty string.
  const std::string source = in.currentCommand->strings.empty() ? std::string() : in.currentCommand->strings[0];
  TextEscapeOptions options;
  options.commonEvent = in.commonEvent;
  options.mapId = in.mapId;
  options.mapEvent = in.mapEvent;
  options.wrap = 1;
  options.prefix = &gGameSystem.messagePrefix;
  options.suffix = &gGameSystem.messageSuffix;
  options.atPrefix = 1;
  std::string text = ExpandTextEscapes(options, source);
  // An empty result becomes one space so that messageText is non-empty, which keeps WindowBusy
  // true and the window showing.
  if (text.empty()) text = " ";
  in.messageWait = 1;
  rs.messageWaitKind = kMessageWaitReleaseOnClose;
  rs.messageWaiter = &in;
  rs.messageText = text;
  rs.messageTextCopy = text;
  rs.furtherMessageText.clear();
  rs.messageSettingCopy = gGameSystem.textWaitFrames;
  // The text is copied to the clipboard, with escapes stripped, only when both settings are 1 or
  // more.
  if (gMainTextToClipBoard >= 1 && gClipBoardUse >= 1) CopyTextToClipboard(StripEscapes(text));
  rs.messageCloseRequest = 0;
  const int32_t next = in.line + 1;
  // A choices command right after the message is set up in the same step. The line is moved onto
  // it so the interpreter does not run it again as a separate command.
  if (in.commandList != nullptr && next >= 0 && static_cast<size_t>(next) < in.commandList->size() &&
      (*in.commandList)[static_cast<size_t>(next)].Code() == CmdChoices) {
    const EventCommand choices = (*in.commandList)[static_cast<size_t>(next)];
    in.line = next;
    rs.messageFollowMode = kMessageFollowNone;
    rs.choicesWithMessage = 1;
    // When every choice is empty, the choices are treated as not shown with the message.
    if (!SetUpChoices(in, choices)) rs.choicesWithMessage = 0;
  }
  if (gMessageWindow != nullptr) {
    const EventLocation where = GetEventLocation();
    gMessageWindow->text.eventMapId = where.mapEvent;
    gMessageWindow->text.eventCommonId = where.commonEvent;
    gMessageWindow->text.eventLine = where.line;
  }
  return CommandResult::Done;
}

CommandResult ShowChoices(Game_Interpreter& in) {
  if (WindowBusy()) return CommandResult::NotDone;
  gGameRunState.messageFollowMode = kMessageFollowNone;
  gGameRunState.choicesWithMessage = 0;
  // A copy of the command is handed to SetUpChoices.
  const EventCommand command = *in.currentCommand;
  SetUpChoices(in, command);
  return CommandResult::Done;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Each debug line is converted to the game's code page and ends with CR LF.
void AppendDebugLine(const std::string& utf8) { AppendDebugText(Utf8ToCodePage(utf8, GameLocaleName()) + "\r\n"); }

// "ON=" watches, "OFF=" (or nothing) ends the watch; the rest is the number.
bool ReadWatchSwitch(std::string& rest) {
  // "ON=" turns the watch on and "OFF=" is stripped; any other text is kept whole and turns the
  // watch off.
  if (StartsWith(rest, "ON=")) {
    rest.erase(0, 3);
    return true;
  }
  if (StartsWith(rest, "OFF=")) rest.erase(0, 4);
  return false;
}

void PictureWatch(Game_Interpreter& in, std::string rest) {
  const bool on = ReadWatchSwitch(rest);
  // atoi gives 0 for text that does not start with a number.
  const int32_t n = std::atoi(ExpandForEvent(in, rest).c_str());
  std::string line;
  if (on) {
    gPictureWatchNumbers.insert(n);
    line = FormatText(GetMessageText("# 開始 ﾋﾟｸﾁｬ番号監視 %d"), {n});
  } else {
    gPictureWatchNumbers.erase(n);
    line = FormatText(GetMessageText("# 終了 ﾋﾟｸﾁｬ番号監視 %d"), {n});
  }
  if (gDebugWindowOpen == 1) AppendDebugLine(line);
  MarkDebugTextChanged();
}

void ValueWatch(Game_Interpreter& in, std::string rest) {
  const bool on = ReadWatchSwitch(rest);
  int32_t id = std::atoi(ExpandForEvent(in, rest).c_str());
  // For example, 1600005 inside common event 3 becomes 15000000 + 300 + 5 = 15000305.
  if (id >= 1600000 && id <= 1699999) {
    id = 15000000 + in.commonEvent * 100 + id % 100;
  } else if (id >= 1100000 && id <= 1199999) {
    // When no map event is running, an error is reported and no watch is changed.
    if (in.mapEvent == -1) {
      ReportError(
          1,
          FormatText(
              GetMessageText("マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"),
              {id}),
          ErrorLocationText(), "");
      return;
    }
    // For example, 1100003 with map event 7 becomes 1000000 + 70 + 3 = 1000073.
    id = 1000000 + in.mapEvent * 10 + id % 10;
  } else if (id >= 9190000 && id <= 9199999) {
    // For example, 9190004 with map event 2 becomes 9100024.
    id = 9100000 + in.mapEvent * 10 + id % 10;
  }
  std::string line;
  if (on) {
    gValWatchIds.insert(id);
    line = FormatText(GetMessageText("# 開始 変数監視=> %d"), {id});
  } else {
    gValWatchIds.erase(id);
    line = FormatText(GetMessageText("# 停止 変数監視=> %d"), {id});
  }
  if (gDebugWindowOpen == 1) AppendDebugLine(line);
  MarkDebugTextChanged();
}

CommandResult DebugText(Game_Interpreter& in) {
  const std::string s = in.currentCommand->strings.empty() ? std::string() : in.currentCommand->strings[0];
  constexpr std::string_view kMessageBox = "MessageBox:";
  constexpr std::string_view kPictureWatch = "PictureWatch:";
  constexpr std::string_view kValWatch = "ValWatch:";
  // A message box needs text after the prefix. No branch returns here, so with the debug window
  // open the whole line, prefix included, is also appended by the last branch.
  if (StartsWith(s, kMessageBox) && s.size() > kMessageBox.size()) {
    PlatformMessageBox(ExpandForEvent(in, s.substr(kMessageBox.size())), "Message");
  }
  if (StartsWith(s, kPictureWatch)) {
    PictureWatch(in, s.substr(kPictureWatch.size()));
  } else if (StartsWith(s, kValWatch)) {
    ValueWatch(in, s.substr(kValWatch.size()));
  } else if (gDebugWindowOpen == 1) {
    // Newlines become CR LF, and the event's location mark is added after the text.
    const std::string t = ReplaceAll(ExpandForEvent(in, s), "\n", "\r\n");
    const EventLocation where = GetEventLocation();
    std::string text = Utf8ToCodePage(StripEscapes(t), GameLocaleName());
    text += Utf8ToCodePage(DebugLocationMark(where.mapEvent, where.commonEvent, where.line), GameLocaleName());
    AppendDebugText(text + "\r\n");
  }
  // Debug text never waits, so it always gives Continue.
  return CommandResult::Continue;
}

}  // namespace

CommandResult RunMessageCommand(Game_Interpreter& in, int32_t code) {
  switch (code) {
    case CmdMessage: return ShowMessage(in);
    case CmdChoices: return ShowChoices(in);
    case CmdDebugText: return DebugText(in);
    case CmdClearDebugText:
      // Clearing happens only while the debug window is open; it always continues.
      if (gDebugWindowOpen == 1) ClearDebugText();
      return CommandResult::Continue;
    default: return CommandResult::Continue;
  }
}
