// One frame of an interpreter: the shared per-frame command cap, the call
// in progress, the waits a command may have started, the start of the next
// event and the run of commands.
#include <cstdint>
#include <string>

#include "interpreter/character_operand.h"
#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "catalogue/message_format.h"
#include "data/database.h"
#include "data/game_basic_data.h"
#include "download/download.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "input/input_state.h"
#include "platform/key_input.h"
#include "platform/platform.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

constexpr int32_t kFrameCommandLimit = 5000000;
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
  ReportError(1, GetMessageText("1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"), detail,
              ErrorLocationText());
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

}  // namespace

void Game_Interpreter::Update() {
  if (gLoadAbort != 0) return;
  Publish(*this);
  for (;;) {
    gGameRunState.frameCommandCount += 1;
    if (gGameRunState.frameCommandCount > kFrameCommandLimit) ReportCommandCap(*this);

    if (!childInterpreters.empty()) {
      Game_Interpreter& child = childInterpreters.front();
      child.Update();
      if (gLoadAbort != 0 || gGameRunState.mainState < 1) return;
      if (childInterpreters.front().IsIdle()) {
        if (returnTarget != 0) {
          int32_t slot = returnSource % 100;
          if (slot >= 5 && slot <= 9) {
            SetString(returnTarget, ReadString(returnSource));
          } else {
            SetNumber(returnTarget, ReadValue(returnSource));
          }
          returnTarget = 0;
          returnSource = 0;
        }
        childInterpreters.pop_front();
      }
      if (!childInterpreters.empty()) return;
    }

    if (!ServeStringInput(*this)) return;
    // A waiting event holds only its download's token: it goes on once that
    // download is no longer running, whatever happened to it.
    if (downloadWait != 0) {
      if (DownloadHoldsWait(downloadWait)) return;
      downloadWait = 0;
    }
    if (messageWait) return;
    if (gGameRunState.transitionRunning &&
        (gGameRunState.transitionWait || gGameRunState.transferTransition)) {
      return;
    }
    if (moveRouteWait != -1000) {
      Game_Character* character = CharacterByNumber(*this, Arg(1));
      if (character != nullptr && character->forcedRoute) return;
      moveRouteWait = -1000;
    }
    if (moveWait) {
      if (AnyForcedMove()) return;
      moveWait = 0;
    }
    if (scrollWait) {
      if (gMap.scrollRemainingX > 0 || gMap.scrollRemainingY > 0) return;
      scrollWait = 0;
    }
    if (keyWait || keyWaitMode > 0) {
      WaitForKeyInput();
      return;
    }
    if (waitFrames > 0) {
      waitFrames -= gFrameSpeed;
      return;
    }
    if ((gGameRunState.transferPending && gGameRunState.transferTarget[0] != gMap.mapId) ||
        gGameRunState.mainState == 0) {
      return;
    }
    if (commandList == nullptr) {
      if (isMainInterpreter == 1 && callDepth == 0) StartNextEvent();
      if (commandList == nullptr) return;
    }

    Publish(*this);
    gMap.refreshEventsRequest = 1;
    gGameRunState.currentInterpreter = this;

    uint8_t r = DispatchCommands();
    if (r == 0 || gGameRunState.mainState < 1) return;
    if (gDbErrorFlag >= 1) {
      ReportError(1,
                  FormatText(GetMessageText("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"),
                             {FormatArg(mapEvent), FormatArg(commonEvent), FormatArg(line)}),
                  "", "");
      gDbErrorFlag = 0;
    }
    if (gLoadAbort != 0) return;
    line += 1;
  }
}
