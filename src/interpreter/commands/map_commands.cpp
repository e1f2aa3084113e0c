// The screen, map and reservation commands the dispatcher carries out
// itself: transition settings and preparation, freezing and resuming the
// map scene, reserving an event, changing chip flags or the tileset of the
// current map, and the screen shake. Each finishes (Done) except a
// preparation that has to wait for a closed window or an ended transition.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "data/game_data/command_code.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "data/game_data/map_file.h"
#include "data/game_data/tileset.h"
#include "interpreter/commands/command_families.h"
#include "platform/render/graphics.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

namespace {

constexpr CommandResult kDone = CommandResult::Done;

constexpr int32_t kCommonEventBase = 500000;
constexpr int32_t kRelativeBase = 600000;
constexpr int32_t kRelativeSelf = 600100;
constexpr int32_t kLiteralLimit = 1000000;
// Chip setting operand that restores every flag as loaded.
constexpr int32_t kRestoreChipFlags = -1000000;

void CaptureWholeScreen(int32_t image) {
  if (image >= 1) PlatformCaptureScreen(0, 0, gScreenWidth, gScreenHeight, image);
}

CommandResult TransitionSettings(Game_Interpreter& in) {
  const int32_t rule = in.Arg(1);
  const uint32_t word = static_cast<uint32_t>(in.Arg(2));
  const bool hasOperand = in.currentCommand != nullptr && in.currentCommand->args.size() >= 4;
  const int32_t frames = hasOperand ? in.ReadValue(in.Arg(3)) : static_cast<int32_t>(word & 0xFFFFu);
  const uint8_t flag = static_cast<uint8_t>((word >> 16) & 1u);
  gGameSystem.transitionRule = rule;
  gGameSystem.transitionValue = frames;
  gGameSystem.transitionFlag = flag;
  gGameRunState.SetTransition(rule, frames, flag);
  return kDone;
}

CommandResult PrepareTransition() {
  if (gGameRunState.windowOpen || gGameRunState.transitionRunning) return CommandResult::NotDone;
  gGameRunState.transitionPrepared = 1;
  CaptureWholeScreen(gGameRunState.transitionGraph.get());
  return kDone;
}

CommandResult FreezeMapScene() {
  gGameSystem.mapSceneLive = 0;
  CaptureWholeScreen(gGameRunState.frozenScreen.get());
  return kDone;
}

// The common event an operand of 600,000 or more names, relative to the
// running one and clamped to the list.
int32_t RelativeCommonEvent(const Game_Interpreter& in, int32_t v) {
  const int64_t last = static_cast<int64_t>(gCommonEvents.size()) - 1;
  int64_t t = int64_t{in.commonEvent} + (int64_t{v} - kRelativeSelf);
  if (t > last) t = last;
  if (t < 0) t = 0;
  return static_cast<int32_t>(t);
}

CommandResult ReserveEvent(Game_Interpreter& in) {
  const int32_t v = in.ReadValue(in.Arg(1));
  if (v >= kCommonEventBase) {
    // The number is not checked here; the start drops one that names no
    // common event.
    gGameRunState.reservedCommonEvent = v >= kRelativeBase ? RelativeCommonEvent(in, v) : v % kCommonEventBase;
    return kDone;
  }
  const int32_t index = FindMapEventIndex(gMap.mapData, v);
  if (index < 0 || static_cast<size_t>(index) >= gMap.mapData.events.size() ||
      static_cast<size_t>(index) >= gMap.events.size()) {
    return kDone;
  }
  const int32_t page = in.ReadValue(in.Arg(2));
  Game_Event& event = gMap.events[static_cast<size_t>(index)];
  const size_t pages = gMap.mapData.events[static_cast<size_t>(index)].pages.size();
  if (static_cast<int64_t>(page) < static_cast<int64_t>(pages) && !event.commands.empty() && event.erased == 0) {
    event.startRequest = 1;
  }
  return kDone;
}

CommandResult ChangeChipSetting(Game_Interpreter& in) {
  const int32_t operand = in.Arg(1);
  if (operand == kRestoreChipFlags) {
    gMap.SetChipFlags(gMap.chipFlagsLoaded);
    gGameRunState.mapRedraw = 1;
    return kDone;
  }
  int64_t n = in.ReadValue(operand);
  if (operand < kLiteralLimit) {
    n = ConvertChipNumber(static_cast<int32_t>(n));
  } else if ((gDataVersion < 230 || gGameBasicData.ChipNumbering() == 0) && n >= 16) {
    n += 16;
  }
  if (gGameSystem.tileDrawMode == 1) n += 1;
  if (n >= 0 && n < static_cast<int64_t>(gMap.ChipFlags().size())) gMap.SetChipFlag(static_cast<size_t>(n), in.Arg(2));
  gGameRunState.mapRedraw = 1;
  return kDone;
}

CommandResult ChangeTileset(Game_Interpreter& in) {
  const int32_t n = in.ReadValue(in.Arg(1));
  if (n < 0 || static_cast<size_t>(n) >= gMap.tileSets.size()) return kDone;
  gMap.tileSet = gMap.tileSets[static_cast<size_t>(n)];
  gMap.baseTileImage = gMap.tileSet.imageNames[0];
  for (size_t i = 0; i < gMap.autotileImages.size(); ++i) gMap.autotileImages[i] = gMap.tileSet.imageNames[i + 1];
  gMap.SetChipFlags(gMap.tileSet.chipFlags);
  gMap.chipFlagsLoaded = gMap.ChipFlags();
  gMap.chipTags = gMap.tileSet.chipTags;
  gGameRunState.characterGraphicsDirty = 1;
  gGameRunState.mapRedraw = 1;
  if (gGameSystem.tileDrawMode == 1) gGameRunState.mapDrawFlag = 1;
  return kDone;
}

// 2 to the power of a 4-bit exponent: 1 to 32768.
int32_t PowerOfTwo(uint32_t exponent) { return static_cast<int32_t>(std::pow(2.0, static_cast<double>(exponent))); }

CommandResult ScreenShake(Game_Interpreter& in) {
  const uint32_t word = static_cast<uint32_t>(in.Arg(1));
  const uint32_t axis = (word >> 8) & 15u;
  if (axis == 0 || axis == 1) {
    const int64_t d = in.ReadValue(in.Arg(2));
    const int32_t amplitude = PowerOfTwo(word & 15u);
    const int32_t speed = PowerOfTwo((word >> 4) & 15u);
    // d + 1 in 64 bits: the largest operand stays an endless shake instead
    // of wrapping to a stopped one.
    const int32_t duration = static_cast<int32_t>(std::min<int64_t>(d + 1, std::numeric_limits<int32_t>::max()));
    if (axis == 0) {
      gMap.shakeAmplitudeX = amplitude;
      gMap.shakeSpeedX = speed;
      gMap.shakeDirectionX = 1;
      gMap.shakeDurationX = duration;
    } else {
      gMap.shakeAmplitudeY = amplitude;
      gMap.shakeSpeedY = speed;
      gMap.shakeDirectionY = 1;
      gMap.shakeDurationY = duration;
    }
  } else if (axis == 2) {
    gMap.shakeDurationX = 0;
    gMap.shakeDurationY = 0;
  }
  return kDone;
}

}  // namespace

CommandResult RunSystemCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    case CmdTransitionSettings: return TransitionSettings(in);
    case CmdPrepareTransition: return PrepareTransition();
    case CmdFreezeMapScene: return FreezeMapScene();
    case CmdResumeMapScene: gGameSystem.mapSceneLive = 1; return kDone;
    case CmdReserveEvent: return ReserveEvent(in);
    case CmdChangeChipSetting: return ChangeChipSetting(in);
    case CmdChangeTileset: return ChangeTileset(in);
    case CmdScreenShake: return ScreenShake(in);
    default: return kind;
  }
}
