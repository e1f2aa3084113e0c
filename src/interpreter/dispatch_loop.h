// The dispatcher's loop: runs the commands of one interpreter until one of
// them hands control back to the frame update, with the switch that hands
// each code to its handler and the one-line handlers. Inlined into the
// frame update, which runs it once a pass; DispatchCommands
// (interpreter_run.h) is the same loop for other callers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "interpreter/event_end.h"
#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_read_plain.h"
#include "interpreter/commands/variable_operation.h"
#include "interpreter/commands/variable_operation_plain.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace dispatch_loop {

inline constexpr CommandResult kContinue = CommandResult::Continue;
inline constexpr CommandResult kDone = CommandResult::Done;
// The reset reason of a return to the title by an event.
inline constexpr int32_t kResetToTitle = 2;

inline CommandResult RemovedSpeech() {
  ReportError(1, GetMessageText("【合成音声】＜エラー＞ VARN RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
              GetMessageText("この処理は実行されません。"), ErrorLocationText());
  return kContinue;
}

inline CommandResult Wait(Game_Interpreter& in) {
  const int32_t frames = in.ReadValue(in.Arg(1));
  in.waitFrames = frames < 0 ? 0 : frames;
  return kDone;
}

inline bool IsFastCode(int32_t code) {
  return code == 103000 || (code >= 111000 && code <= 111006) || code == 171000 || code == 176000 ||
         code == 179000 || (code >= 210000 && code <= 210041) || (code >= 250000 && code <= 250101) ||
         code == 420000 || code == 498000 || code == 498001;
}

// The codes from 101 to 281 in one dense switch (a jump table), the few
// others after it.
[[gnu::always_inline]] inline CommandResult RunSourceCommand(Game_Interpreter& in, int32_t code) {
  switch (code) {
    case 101:
    case 102:
    case 106:
    case 107:
      return RunMessageCommand(in, code);
    case 103:
    case 212:
      return kContinue;
    case 104:
      gGameRunState.choiceCloseRequest = 1;
      return kDone;
    case 105:
      gGameRunState.messageCloseRequest = 1;
      return kDone;
    case 111:
    case 112:
    case 170:
    case 171:
    case 176:
    case 179:
    case 213:
    case 401:
    case 402:
    case 420:
    case 421:
    case 498:
    case 499:
      return RunBranchCommand(in, code);
    case 121:
      // The two most common commands skip their family's switch, and their
      // commonest forms take a short path inlined here.
      if (!RunPlainVariableOperation(*in.currentCommand)) VariableOperation(in);
      return kContinue;
    case 124:
      return RunVariableCommand(in, code, kContinue);
    case 122:
      return RunStringCommand(in, code, kDone);
    case 123:
      return RunInputCommand(in, code, kDone);
    case 125:
    case 126:
      return RunInputCommand(in, code, kContinue);
    case 130:
    case 173:
    case 201:
    case 242:
      return RunMapCommand(in, code, kDone);
    case 140:
      return RunMapCommand(in, code, kContinue);
    case 141:
      return RemovedSpeech();
    case 150:
      return RunPictureCommand(in);
    case 151:
    case 162:
    case 290:
      return RunScreenCommand(in, code, kDone);
    case 160:
    case 161:
    case 177:
    case 178:
    case 211:
    case 240:
    case 241:
    case 280:
      return RunSystemCommand(in, code, kDone);
    case 172:
      FinishEvent(in);
      return kDone;
    case 174:
      gGameRunState.mainState = 0;
      gResetReason = kResetToTitle;
      FinishEvent(in);
      return kDone;
    case 175:
    case 210:
    case 300:
      return RunCallCommand(in, code, kDone);
    case 180:
      return Wait(in);
    case 202:
      in.moveWait = 1;
      return kDone;
    case 220:
    case 221:
    case 222:
      return RunSaveCommand(in, code, kDone);
    case 230:
      gGameSystem.moveDuringEvents = 1;
      return kDone;
    case 231:
      gGameSystem.moveDuringEvents = 0;
      return kDone;
    case 250:
      if (!RunPlainDbNumberRead(*in.currentCommand)) DbOperation(in);
      return kContinue;
    case 251:
    case 252:
      return RunDatabaseCommand(in, code, kContinue);
    case 260:
      return RunDownloadCommand(in);
    case 270:
      return RunPartyOperation(in);
    case 281:
      return RunScrollCommand(in);
    default:
      return kContinue;
  }
}

[[gnu::always_inline]] inline CommandResult RunCommand(Game_Interpreter& in, int32_t code) {
  if (code >= 101 && code <= 499) return RunSourceCommand(in, code);
  switch (code) {
    case -1:
      FinishEvent(in);
      return kDone;
    case 1000:
    case 1001:
      return kContinue;
    case 1002:
      return kDone;
    case 10001:
      return RunSpecialTextCommand(in);
    default:
      if (IsFastCode(code)) return RunFastCommand(in, code, kContinue);
      return kContinue;
  }
}

}  // namespace dispatch_loop

// The loop itself, inlined into the frame update (DispatchCommands is the
// same loop for other callers).
[[gnu::always_inline]] inline uint8_t RunDispatchLoop(Game_Interpreter& in) {
  using namespace dispatch_loop;
  in.line -= 1;
  if (gGameRunState.frameCommandCount >= kFrameCommandLimit) return 1;
  for (;;) {
    if (gGameRunState.reloadPending) return 1;
    if (in.commandList == nullptr) return 1;
    in.line += 1;
    PublishEventLocation(EventLocation{in.mapEvent, in.commonEvent, in.line});
    // A list without its closing command, or a jump outside it, ends the
    // event instead of reading past the list. The bounds are compared in
    // bytes: a negative line wraps to an offset past any list.
    const EventCommand* const first = in.commandList->data();
    const EventCommand* const end = std::to_address(in.commandList->cend());
    const size_t offset = static_cast<size_t>(static_cast<ptrdiff_t>(in.line)) * sizeof(EventCommand);
    if (offset >= static_cast<size_t>(reinterpret_cast<const char*>(end) - reinterpret_cast<const char*>(first))) {
      in.currentCommand = nullptr;
      FinishEvent(in);
      return 1;
    }
    in.currentCommand = reinterpret_cast<const EventCommand*>(reinterpret_cast<const char*>(first) + offset);
    CommandResult result = RunCommand(in, in.currentCommand->Code());
    if (result != kContinue) return static_cast<uint8_t>(result);
    gGameRunState.frameCommandCount += 1;
    if (gGameRunState.frameCommandCount >= kFrameCommandLimit) return 1;
  }
}
