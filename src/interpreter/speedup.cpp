// The common-event speed-up pass: the driver over gCommonEvents and the four
// passes over one command list (comment runs, loop continues, loop ends and
// breaks, then every other command by its code).
#include "interpreter/speedup.h"

#include <string_view>

#include "catalogue/message_catalogue.h"
#include "data/game_data/command_code.h"
#include "data/game_data/common_event.h"
#include "interpreter/prepared_steps.h"
#include "interpreter/speedup_internal.h"
#include "platform/platform.h"
#include "platform/window/window.h"
#include "state/shell_values.h"

namespace {

constexpr int32_t kNoLine = -1;
constexpr int32_t kYieldEvery = 40;
constexpr int32_t kValWatchPauseMs = 400;
constexpr std::string_view kValWatchPrefix = "ValWatch:";
constexpr std::string_view kMessageBoxPrefix = "MessageBox:";

bool FirstStringStartsWith(const EventCommand& command, std::string_view prefix) {
  return !command.strings.empty() && std::string_view(command.strings[0]).substr(0, prefix.size()) == prefix;
}

bool IsValWatch(const EventCommand& command) {
  return command.Code() == CmdDebugText && FirstStringStartsWith(command, kValWatchPrefix);
}

bool IsLoopStart(int32_t code) { return code == CmdLoopStart || code == CmdLoopCount || code == CmdFastJump; }
bool IsLoopEnd(int32_t code) { return code == CmdLoopEnd || code == CmdFastJumpBack || code == CmdFastLoopEnd; }

void SetTargets(EventCommand& command, int32_t code, std::vector<int32_t> targets) {
  command.args[0] = code;
  command.jumpTargets = std::move(targets);
}

// A stack of lines whose bottom entry -1 is never popped.
class LineStack {
 public:
  LineStack() : lines_{kNoLine} {}
  int32_t Top() const { return lines_.back(); }
  void Push(int32_t line) { lines_.push_back(line); }
  int32_t Pop() {
    int32_t top = lines_.back();
    if (lines_.size() > 1) lines_.pop_back();
    return top;
  }

 private:
  std::vector<int32_t> lines_;
};

// Pass 1: a run of two or more no-op commands becomes one jump past the run.
void PrepareCommentRuns(std::vector<EventCommand>& list, bool testPlay) {
  auto isNoOp = [testPlay](int32_t code) {
    return code == CmdComment || code == CmdFastSkip ||
           (!testPlay && (code == CmdDebugText || code == CmdClearDebugText));
  };
  size_t size = list.size();
  size_t i = 0;
  while (i < size) {
    if (!isNoOp(list[i].Code())) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < size && isNoOp(list[end].Code())) ++end;
    if (end - i >= 2) {
      SetTargets(list[i], CmdFastSkip, {static_cast<int32_t>(end) - 1});
    } else if (list[i].Code() == CmdFastSkip) {
      // A skip left alone by an earlier pass covers nothing any more (a
      // debug text it jumped over now runs): a plain comment again.
      SetTargets(list[i], CmdComment, {});
    }
    i = end;
  }
}

// Pass 2: a continue inside a loop learns its loop's start.
void PrepareLoopContinues(std::vector<EventCommand>& list) {
  LineStack starts;
  for (size_t i = 0; i < list.size(); ++i) {
    EventCommand& command = list[i];
    int32_t code = command.Code();
    if (IsLoopStart(code)) {
      starts.Push(static_cast<int32_t>(i));
    } else if (IsLoopEnd(code)) {
      starts.Pop();
    } else if (code == CmdLoopContinue && starts.Top() != kNoLine) {
      SetTargets(command, CmdFastLoopContinue, {starts.Top(), 0});
    }
  }
}

// Pass 3, backward: loop ends, breaks, continues and counted loops with a
// literal count of 0 learn their loop's end; loop ends learn their start.
void PrepareLoopEnds(std::vector<EventCommand>& list) {
  LineStack ends;
  for (size_t k = list.size(); k-- > 0;) {
    EventCommand& command = list[k];
    int32_t code = command.Code();
    int32_t line = static_cast<int32_t>(k);
    if (IsLoopEnd(code)) {
      ends.Push(line);
    } else if (code == CmdFastLoopContinue) {
      if (ends.Top() == kNoLine || command.jumpTargets.size() < 2) {
        SetTargets(command, CmdLoopContinue, {});
      } else {
        command.jumpTargets[1] = ends.Top();
      }
    } else if (code == CmdLoopStart) {
      int32_t end = ends.Pop();
      if (end != kNoLine) SetTargets(list[static_cast<size_t>(end)], CmdFastJumpBack, {line});
    } else if (code == CmdLoopBreak) {
      if (ends.Top() != kNoLine) SetTargets(command, CmdFastLoopBreak, {ends.Top()});
    } else if (code == CmdLoopCount || code == CmdFastJump) {
      // A literal count of 0 skips the loop; without a loop end to jump to
      // the source form keeps its own behaviour.
      if (command.args.size() > 1 && command.args[1] == 0 && ends.Top() != kNoLine) {
        SetTargets(command, CmdFastJump, {ends.Top()});
      }
      int32_t end = ends.Pop();
      if (end != kNoLine) SetTargets(list[static_cast<size_t>(end)], CmdFastLoopEnd, {line});
    }
  }
}

// Pass 4: everything else by its code.
void PrepareOtherCommands(std::vector<EventCommand>& list, int32_t commonEvent, bool testPlay) {
  for (size_t i = 0; i < list.size(); ++i) {
    EventCommand& command = list[i];
    int32_t code = command.Code();
    if (code == CmdVariableOperation || IsTurnedBackCalc(code)) {
      command.args[0] = CmdVariableOperation;
      PrepareVariableOperation(command, commonEvent);
    } else if ((code == CmdElseCase || code == CmdCaseStart) && command.jumpTargets.empty()) {
      SetTargets(command, code == CmdElseCase ? CmdFastCaseCheck : CmdCaseStart, {1, NextLineAtSameIndent(list, i)});
    } else if (code == CmdBranchByVariable || (code >= CmdFastCompare && code <= kFastCompareLast)) {
      command.args[0] = CmdBranchByVariable;
      PrepareNumberBranch(list, i, commonEvent);
    } else if (code == CmdJumpToLabel) {
      PrepareLabelJump(list, i);
    } else if (code == CmdDebugText && !testPlay && FirstStringStartsWith(command, kMessageBoxPrefix)) {
      command.args[0] = CmdComment;
    } else if (code == CmdDbOperation || code == CmdFastDbWrite || code == CmdFastDbRead) {
      // Prepared database forms are prepared again, so that their pointers
      // name the cells of the game now running.
      command.args[0] = CmdDbOperation;
      PrepareDbOperation(command, commonEvent);
    }
  }
}

}  // namespace

int32_t NextLineAtSameIndent(const std::vector<EventCommand>& list, size_t line) {
  int32_t indent = list[line].indent;
  for (size_t j = line + 1; j < list.size(); ++j) {
    if (list[j].indent == indent) return static_cast<int32_t>(j);
  }
  return static_cast<int32_t>(list.size()) - 1;
}

bool OptimizeCommandList(std::vector<EventCommand>& list, int32_t commonEvent, bool testPlay) {
  if (testPlay) {
    for (const EventCommand& command : list) {
      if (IsValWatch(command)) return false;
    }
  }
  // Every command keeps its code in args[0]; one without arguments is given
  // the code 0 it reads as, so the passes may write codes.
  for (EventCommand& command : list) {
    if (command.args.empty()) command.args.push_back(0);
  }
  PrepareCommentRuns(list, testPlay);
  PrepareLoopContinues(list);
  PrepareLoopEnds(list);
  PrepareOtherCommands(list, commonEvent, testPlay);
  for (EventCommand& command : list) LinkPreparedStep(command);
  return true;
}

void OptimizeCommonEvents() {
  bool testPlay = gTestPlay != 0;
  // A variable watch in test play keeps every common event in its source
  // form, so that each watched write passes the logging write. Looking for it
  // first leaves the lists untouched without a copy of them.
  if (testPlay) {
    for (const CommonEvent& event : gCommonEvents) {
      for (const EventCommand& command : event.commands) {
        if (!IsValWatch(command)) continue;
        PlatformSetWindowTitleUtf8(
            GetMessageText("* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
        PlatformProcessMessages();
        PlatformWait(kValWatchPauseMs);
        return;
      }
    }
  }
  for (size_t n = 0; n < gCommonEvents.size(); ++n) {
    if (n % kYieldEvery == 0) PlatformProcessMessages();
    OptimizeCommandList(gCommonEvents[n].commands, static_cast<int32_t>(n), testPlay);
  }
}
