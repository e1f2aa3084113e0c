// The dispatcher's loop: runs the commands of one interpreter until one of
// them hands control back to the frame update, with the switch that hands
// each code to its handler and the one-line handlers. Inlined into the
// frame update, which runs it once a pass; DispatchCommands
// (interpreter_run.h) is the same loop for other callers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/game_data/command_code.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_read_plain.h"
#include "interpreter/commands/variable_operation.h"
#include "interpreter/commands/variable_operation_plain.h"
#include "interpreter/event_end.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace dispatch_loop {

inline constexpr CommandResult kContinue = CommandResult::Continue;
inline constexpr CommandResult kDone = CommandResult::Done;

inline CommandResult RemovedSpeech() {
  ReportError(
      1, GetMessageText("【合成音声】＜エラー＞ VARN RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
      GetMessageText("この処理は実行されません。"), ErrorLocationText());
  return kContinue;
}

inline CommandResult Wait(Game_Interpreter& in) {
  const int32_t frames = in.ReadValue(in.Arg(1));
  in.waitFrames = frames < 0 ? 0 : frames;
  return kDone;
}

inline bool IsFastCode(int32_t code) {
  return code == CmdFastSkip || (code >= CmdFastCompare && code <= kFastCompareLast) || code == CmdFastLoopBreak ||
         code == CmdFastLoopContinue || code == CmdFastJump || (code >= CmdFastCalc && code <= kFastCalcLast) ||
         (code >= CmdFastAssign && code <= CmdFastDbRead) || code == CmdFastCaseCheck || code == CmdFastJumpBack ||
         code == CmdFastLoopEnd;
}

// The source codes from CmdMessage to CmdBranchEnd in one dense switch (a
// jump table), the few others after it.
[[gnu::always_inline]] inline CommandResult RunSourceCommand(Game_Interpreter& in, int32_t code) {
  switch (code) {
    case CmdMessage:
    case CmdChoices:
    case CmdDebugText:
    case CmdClearDebugText: return RunMessageCommand(in, code);
    case CmdComment:
    case CmdLabel: return kContinue;
    case CmdCloseChoices: gGameRunState.choiceCloseRequest = 1; return kDone;
    case CmdCloseMessage: gGameRunState.messageCloseRequest = 1; return kDone;
    case CmdBranchByVariable:
    case CmdBranchByString:
    case CmdLoopStart:
    case CmdLoopBreak:
    case CmdLoopContinue:
    case CmdLoopCount:
    case CmdJumpToLabel:
    case CmdCaseStart:
    case CmdCaseStartByScan:
    case CmdElseCase:
    case CmdCaseStartByScanToo:
    case CmdLoopEnd:
    case CmdBranchEnd: return RunBranchCommand(in, code);
    case CmdVariableOperation:
      // The two most common commands skip their family's switch, and their
      // commonest forms take a short path inlined here.
      if (!RunPlainVariableOperation(*in.currentCommand)) VariableOperation(in);
      return kContinue;
    case CmdVariableOperationPlus: return RunVariableCommand(in, code, kContinue);
    case CmdStringOperation: return RunStringCommand(in, code, kDone);
    case CmdKeyInput: return RunInputCommand(in, code, kDone);
    case CmdSimulateInput:
    case CmdKeyInputPermission: return RunInputCommand(in, code, kContinue);
    case CmdTransfer:
    case CmdEraseEvent:
    case CmdMoveRoute:
    case CmdRewriteMapTiles: return RunMapCommand(in, code, kDone);
    case CmdSound: return RunMapCommand(in, code, kContinue);
    case CmdRemovedSpeech: return RemovedSpeech();
    case CmdPicture: return RunPictureCommand(in);
    case CmdColorTone:
    case CmdExecuteTransition:
    case CmdEffect: return RunScreenCommand(in, code, kDone);
    case CmdTransitionSettings:
    case CmdPrepareTransition:
    case CmdFreezeMapScene:
    case CmdResumeMapScene:
    case CmdReserveEvent:
    case CmdChangeChipSetting:
    case CmdChangeTileset:
    case CmdScreenShake: return RunSystemCommand(in, code, kDone);
    case CmdEndEvent: FinishEvent(in); return kDone;
    case CmdReturnToTitle:
      gGameRunState.mainState = kMainResetToTitle;
      gResetReason = kResetByEvent;
      FinishEvent(in);
      return kDone;
    case CmdEndGame:
    case CmdCallEvent:
    case CmdLoadCommonFile: return RunCallCommand(in, code, kDone);
    case CmdWait: return Wait(in);
    case CmdWaitForMoves: in.moveWait = 1; return kDone;
    case CmdSaveLoad:
    case CmdReadSaveVariable:
    case CmdWriteSaveVariable: return RunSaveCommand(in, code, kDone);
    case CmdMoveDuringEventsOn: gGameSystem.moveDuringEvents = 1; return kDone;
    case CmdMoveDuringEventsOff: gGameSystem.moveDuringEvents = 0; return kDone;
    case CmdDbOperation:
      if (!RunPlainDbNumberRead(*in.currentCommand)) DbOperation(in);
      return kContinue;
    case CmdDbCsv:
    case CmdDbInsertDelete: return RunDatabaseCommand(in, code, kContinue);
    case CmdDownload: return RunDownloadCommand(in);
    case CmdPartyOperation: return RunPartyOperation(in);
    case CmdScroll: return RunScrollCommand(in);
    default: return kContinue;
  }
}

[[gnu::always_inline]] inline CommandResult RunCommand(Game_Interpreter& in, int32_t code) {
  if (code >= CmdMessage && code <= CmdBranchEnd) return RunSourceCommand(in, code);
  switch (code) {
    case CmdEndOfEvent: FinishEvent(in); return kDone;
    case CmdNop1000:
    case CmdNop1001: return kContinue;
    case CmdYield: return kDone;
    case CmdSpecialText: return RunSpecialTextCommand(in);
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
