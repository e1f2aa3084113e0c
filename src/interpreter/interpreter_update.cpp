// One frame of an interpreter: the shared per-frame command cap, the call
// in progress, the waits a command may have started, the start of the next
// event and the run of commands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "download/download.h"
#include "input/input_state.h"
#include "interpreter/character_operand.h"
#include "interpreter/dispatch_loop.h"
#include "interpreter/interpreter_run.h"
#include "platform/platform.h"
#include "platform/window/key_input.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

constexpr int32_t kCapPauseFrames = 3;

// The shared counter passed the limit: report once and pause this
// interpreter for three frames.
void ReportCommandCap(Game_Interpreter& in) {
  int64_t elapsed = (PlatformGetTimeUs() - gGameRunState.frameStartTimes[0]) / 1000;
  std::string detail;
  if (elapsed >= 17 * static_cast<int64_t>(gFrameSpeed)) {
    detail = FormatText(
        GetMessageText("1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください"),
        {FormatArg(elapsed), FormatArg(16 * gFrameSpeed)});
  }
  ReportError(1, GetMessageText("1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
              detail, ErrorLocationText());
  in.waitFrames = kCapPauseFrames;
  gGameRunState.frameCommandCount = 0;
}

bool AnyForcedMove() {
  if (gPlayer.forcedRoute) return true;
  for (const Game_Character& follower : gPlayer.followers) {
    if (follower.forcedRoute) return true;
  }
  for (const Game_Event& event : gMap.events) {
    if (event.forcedRoute) return true;
  }
  return false;
}

// The byte the typed text may not hold (it starts internal text codes) and
// the code a typed backslash becomes, so that it reaches the variable as a
// plain character.
constexpr char kTextCodeByte = 0x01;
constexpr char kLiteralBackslash[] = "\x01\x02\x01";

std::string TypedTextForVariable(const std::string& typed) {
  std::string text;
  text.reserve(typed.size());
  for (char c : typed) {
    if (c == kTextCodeByte) continue;
    if (c == '\\') {
      text += kLiteralBackslash;
    } else {
      text += c;
    }
  }
  return text;
}

// An open string input: false while the player is still typing (the
// interpreter waits), true once it has ended this frame or none is open.
bool ServeStringInput(Game_Interpreter& in) {
  if (in.stringInputHandle == 0) return true;
  const int32_t handle = in.stringInputHandle;
  // Escape ends the input only where cancelling is allowed (always for
  // data of version 202 or older); a simulated Enter ends it as well.
  const bool escapeEnds = gInput.escPressed && (gDataVersion <= 202 || in.stringInputNoCancel == 0);
  if (!escapeEnds && !gInput.virtualEnter && PlatformGetKeyInputState(handle) == kKeyInputTyping) return false;
  gGameRunState.stringInputOpen = 0;
  // An Escape that may not cancel does not throw away a confirmed text.
  if (!escapeEnds && PlatformGetKeyInputState(handle) != kKeyInputCancelled) {
    gGameSystem.keyboardInputResult = 0;
    const std::string typed = PlatformGetKeyInputText(handle);
    PlatformDeleteKeyInput(handle);
    in.stringInputText += TypedTextForVariable(typed);
    in.SetString(in.stringInputTarget, in.stringInputText);
    in.stringInputHandle = 0;
  } else {
    PlatformDeleteKeyInput(handle);
    gGameSystem.keyboardInputResult = -1;
    in.SetString(in.stringInputTarget, in.stringInputText);
    in.stringInputHandle = 0;
    in.stringInputNoCancel = 0;
  }
  return true;
}

void Publish(const Game_Interpreter& in) { PublishEventLocation(EventLocation{in.mapEvent, in.commonEvent, in.line}); }

// Whether the pass that follows the end of `in`'s event in this frame would
// only count itself and return: it runs no child, serves no string input or
// download, finds no other wait to serve, starts no next event (only the
// main interpreter at depth 0 does) and stays within the cap.
bool EndedPassOnlyCounts(const Game_Interpreter& in) {
  return gGameRunState.frameCommandCount < kFrameCommandLimit && in.childInterpreters.empty() &&
         in.stringInputHandle == 0 && in.downloadWait == 0 && in.moveRouteWait == Game_Interpreter::kNoMoveRouteWait &&
         in.moveWait == 0 && in.scrollWait == 0 && in.keyWait == 0 && in.keyWaitMode <= 0 && in.waitFrames <= 0 &&
         !(in.isMainInterpreter == 1 && in.callDepth == 0);
}

// The ended callee's return value into the caller's target: a string
// from self slots 5..9, else a number, read as ReadString and ReadValue
// read the source. The source is the callee's self variable (or 0 where
// the callee has no self IDs); its slot and event come from one division.
void StoreReturnValue(Game_Interpreter& in) {
  const int32_t source = in.returnSource;
  const uint32_t offset = static_cast<uint32_t>(source) - static_cast<uint32_t>(CommonSelfVariableIds.first);
  bool text;
  if (offset <= static_cast<uint32_t>(CommonSelfVariableIds.last - CommonSelfVariableIds.first)) {
    const uint32_t event = offset / 100u;
    const uint32_t slot = offset - event * 100u;
    text = slot - static_cast<uint32_t>(kCommonSelfStringFirst) < static_cast<uint32_t>(kCommonSelfStringCount);
    std::vector<std::vector<int32_t>>& numbers = gGameVariables.commonSelfNumbers;
    if (!text && event < numbers.size() && slot < numbers[event].size()) {
      // The callee's self variable, as ReadValue reads it.
      gGameVariables.mapOverride = -1;
      in.SetNumber(in.returnTarget, numbers[event][slot]);
      in.returnTarget = 0;
      in.returnSource = 0;
      return;
    }
  } else {
    const int32_t slot = source % 100;
    text = slot >= kCommonSelfStringFirst && slot < kCommonSelfStringFirst + kCommonSelfStringCount;
  }
  if (text) {
    in.SetString(in.returnTarget, in.ReadString(source));
  } else {
    in.SetNumber(in.returnTarget, in.ReadValue(source));
  }
  in.returnTarget = 0;
  in.returnSource = 0;
}

}  // namespace

// How many callers' passes one frame holds in its own list while their
// children run; deeper nesting takes a recursive frame call, which does
// the same.
constexpr size_t kHeldCallerPasses = 32;

void RunInterpreterFrame(Game_Interpreter& top) {
  // A caller's pass runs its first child's pass, then goes on where it left
  // off. The child's pass runs in this loop: the caller is held in
  // `callers`, and where the child's pass ends ("leave"), the caller's
  // resumes. No variable is alive across the jumps.
  std::array<Game_Interpreter*, kHeldCallerPasses> callers;
  size_t held = 0;
  Game_Interpreter* in = &top;
enter:
  if (gLoadAbort != 0) goto leave;
  Publish(*in);
  for (;;) {
    gGameRunState.frameCommandCount += 1;
    if (gGameRunState.frameCommandCount > kFrameCommandLimit) ReportCommandCap(*in);

    if (!in->childInterpreters.empty()) {
      if (held < callers.size()) {
        callers[held++] = in;
        in = &in->childInterpreters.front();
        goto enter;
      }
      RunInterpreterFrame(in->childInterpreters.front());
    resume:
      if (gLoadAbort != 0 || gGameRunState.mainState < kMainRunning) goto leave;
      if (in->childInterpreters.front().IsIdle()) {
        if (in->returnTarget != 0) StoreReturnValue(*in);
        in->RemoveFirstChild();
      }
      if (!in->childInterpreters.empty()) goto leave;
    }

    if (!ServeStringInput(*in)) goto leave;
    // A waiting event holds only its download's token: it goes on once that
    // download is no longer running, whatever happened to it.
    if (in->downloadWait != 0) {
      if (DownloadHoldsWait(in->downloadWait)) goto leave;
      in->downloadWait = 0;
    }
    if (in->messageWait) goto leave;
    if (gGameRunState.transitionRunning && (gGameRunState.transitionWait || gGameRunState.transferTransition)) {
      goto leave;
    }
    if (in->moveRouteWait != Game_Interpreter::kNoMoveRouteWait) {
      const Game_Character* character = CharacterByNumber(*in, in->Arg(1));
      if (character != nullptr && character->forcedRoute) goto leave;
      in->moveRouteWait = Game_Interpreter::kNoMoveRouteWait;
    }
    if (in->moveWait) {
      if (AnyForcedMove()) goto leave;
      in->moveWait = 0;
    }
    if (in->scrollWait) {
      if (gMap.scrollRemainingX > 0 || gMap.scrollRemainingY > 0) goto leave;
      in->scrollWait = 0;
    }
    if (in->keyWait || in->keyWaitMode > 0) {
      WaitForKeyInput(*in);
      goto leave;
    }
    if (in->waitFrames > 0) {
      in->waitFrames -= gFrameSpeed;
      goto leave;
    }
    if ((gGameRunState.transferPending && gGameRunState.transferTarget[0] != gMap.mapId) ||
        gGameRunState.mainState == kMainResetToTitle) {
      goto leave;
    }
    if (in->commandList == nullptr) {
      if (in->isMainInterpreter == 1 && in->callDepth == 0) StartNextEvent(*in);
      if (in->commandList == nullptr) goto leave;
    }

    Publish(*in);
    gMap.refreshEventsRequest = 1;
    gGameRunState.currentInterpreter = in;

    if (RunDispatchLoop(*in) == 0 || gGameRunState.mainState < kMainRunning) goto leave;
    if (gDbErrorFlag >= 1) {
      ReportError(1,
                  FormatText(GetMessageText("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"),
                             {FormatArg(in->mapEvent), FormatArg(in->commonEvent), FormatArg(in->line)}),
                  "", "");
      gDbErrorFlag = 0;
    }
    if (gLoadAbort != 0) goto leave;
    in->line += 1;
    // An event that has just ended (every call's callee does this once)
    // takes that last pass's count here instead of a trip round the loop.
    if (in->commandList == nullptr && EndedPassOnlyCounts(*in)) {
      gGameRunState.frameCommandCount += 1;
      goto leave;
    }
  }
leave:
  if (held == 0) return;
  in = callers[--held];
  goto resume;
}
