// Event calls: a page of a map event or a common event run as a subroutine
// in a child interpreter, with number and string arguments and a return
// value; and the end of the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/command_code.h"
#include "data/game_data/common_event.h"
#include "data/game_data/map_file.h"
#include "data/game_shutdown.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/event_end.h"
#include "interpreter/event_text.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

namespace {

// Operands from this value on name common events; below, map events.
constexpr int32_t kCommonEventBase = 500000;
// Operands from this value on are relative to the running common event:
// 600,100 is the running one itself.
constexpr int32_t kRelativeBase = 600000;
constexpr int32_t kRelativeSelf = 600100;

// The option word (args[2]).
constexpr uint32_t kNumberCountMask = 0x0F;
constexpr uint32_t kStringCountShift = 4;
constexpr uint32_t kLiteralStringShift = 12;
constexpr int32_t kLiteralStringBits = 8;
constexpr uint32_t kWantsReturn = 1u << 24;

// Self-variable slots of the callee: numbers from 0, strings from 5.
constexpr int32_t kFirstStringSlot = 5;
constexpr int64_t kCommonSelfBase = 15000000;

bool TestPlay() { return gTestPlay != 0; }

// A common event's self variable; computed in 64 bits so that no number
// wraps into another range (an ID outside the common self range reads 0).
int32_t CommonSelfId(int64_t commonEvent, int64_t slot) {
  int64_t id = kCommonSelfBase + commonEvent * 100 + slot;
  if (id < CommonSelfVariableIds.first || id > CommonSelfVariableIds.last) return 0;
  return static_cast<int32_t>(id);
}

// The caller's return target as the variable store addresses it; false
// (after the report) when it names a map event's self variable and the
// caller runs for no map event.
bool MapReturnTarget(const Game_Interpreter& caller, int32_t target, int32_t& mapped) {
  const uint32_t t = static_cast<uint32_t>(target);
  if (ThisCommonEventSelfIds.Contains(target)) {
    mapped = static_cast<int32_t>(15000000u + static_cast<uint32_t>(caller.commonEvent) * 100u + t % 100u);
  } else if (ThisMapEventSelfIds.Contains(target)) {
    if (caller.mapEvent == -1) {
      ReportError(
          1,
          FormatText(
              GetMessageText("マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"),
              {target}),
          ErrorLocationText(), "");
      return false;
    }
    mapped = static_cast<int32_t>(1000000u + static_cast<uint32_t>(caller.mapEvent) * 10u + t % 10u);
  } else if (ThisMapEventFieldIds.Contains(target)) {
    mapped = static_cast<int32_t>(9100000u + static_cast<uint32_t>(caller.mapEvent) * 10u + t % 10u);
  } else {
    mapped = target;
  }
  return true;
}

// The report of a refused call at too great a depth.
void ReportTooDeep(bool fromCommonFile, const std::string& detail) {
  if (fromCommonFile) {
    ReportError(1, GetMessageText("コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"),
                ErrorLocationText(), "");
  } else {
    ReportError(1,
                GetMessageText(
                    "【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。"),
                detail, ErrorLocationText());
  }
}

// `read` is the event operand's value (-1 = this event). Kept out of
// CallEvent, whose common-event calls then need no saved registers.
[[gnu::noinline]] void CallMapEvent(Game_Interpreter& in, int32_t read) {
  const int32_t v = read == -1 ? in.mapEvent : read;
  // The page operand is read once: a random operand must not pass the
  // check with one value and choose the page with another.
  const int32_t page = in.ReadValue(in.Arg(2));
  const int32_t index = FindMapEventIndex(gMap.mapData, v);
  const bool known = index >= 0 && static_cast<size_t>(index) < gMap.mapData.events.size();
  const std::vector<EventPage>* pages = known ? &gMap.mapData.events[static_cast<size_t>(index)].pages : nullptr;
  if (pages == nullptr || static_cast<int64_t>(page) >= static_cast<int64_t>(pages->size())) {
    if (TestPlay()) {
      ReportError(
          1, GetMessageText("【テストプレイ専用エラー】"),
          FormatText(GetMessageText("存在しないマップEv%d,ページ%dを呼び出そうとしました"), {read, int64_t{page} + 1}),
          "");
    }
    return;
  }
  if (!in.CanCall()) {
    // Map-event calls count toward the depth as well, so that a page that
    // calls itself ends in this report rather than in endless nesting.
    ReportTooDeep(false, ErrorLocationText());
    return;
  }
  Game_Interpreter* child = in.PushChild(false);
  if (page < 0) {
    // The event's active page as the map runs it (a map event of the map
    // file may have no run-time event when the lists disagree).
    const Game_Event* event =
        static_cast<size_t>(index) < gMap.events.size() ? &gMap.events[static_cast<size_t>(index)] : nullptr;
    if (event != nullptr && !event->commands.empty()) {
      child->commandCopy = event->commands;
    } else {
      child->commandCopy = MakeEndOfEventList();
    }
  } else {
    child->commandCopy = (*pages)[static_cast<size_t>(page)].commands;
    if (child->commandCopy.empty()) child->commandCopy = MakeEndOfEventList();
  }
  child->mapId = gMap.mapId;
  child->mapEvent = v;
  child->commonEvent = -1;
  child->BeginCommands(&child->commandCopy);
}

// The general passing of a call's arguments into the callee's self
// variables. Cells the store holds are written straight, as SetVariable and
// SetStringVariable write them (resetting the map override); the rest take
// those general forms.
void PassArguments(Game_Interpreter& in, int32_t n, const EventCommand* command, uint32_t option,
                   const int32_t* numberOperands, int32_t numbers, const int32_t* stringOperands, int32_t strings) {
  Game_Variables& store = gGameVariables;
  std::vector<int32_t>* selfNumbers = numbers != 0 ? store.CommonSelfNumbersOf(n) : nullptr;
  for (int32_t i = 0; i < numbers; ++i) {
    const int32_t value = in.ReadValue(numberOperands[i]);
    const bool numberSlot = i < kFirstStringSlot || i >= kFirstStringSlot + kCommonSelfStringCount;
    if (numberSlot && selfNumbers != nullptr && static_cast<size_t>(i) < selfNumbers->size()) {
      store.mapOverride = -1;
      (*selfNumbers)[static_cast<size_t>(i)] = value;
    } else {
      SetVariable(CommonSelfId(n, i), value);
    }
  }
  for (int32_t j = 0; j < strings; ++j) {
    auto id = [&] { return CommonSelfId(n, kFirstStringSlot + j); };
    if (j < kLiteralStringBits && (option >> (kLiteralStringShift + static_cast<uint32_t>(j)) & 1u) != 0) {
      const size_t s = static_cast<size_t>(j) + 1;
      static const std::string kNoLiteral;
      const std::string& literal = command != nullptr && s < command->strings.size() ? command->strings[s] : kNoLiteral;
      SetStringVariable(id(), nullptr, ExpandForEvent(in, literal));
      continue;
    }
    const int32_t operand = stringOperands[j];
    // Only slots 5..9 hold strings; reading a text neither adds nor removes
    // self-string cells, so the cell stays where it is, and a text read
    // from the cell itself stays as it is.
    std::vector<std::string>* selfStrings = j < kCommonSelfStringCount ? store.CommonSelfStringsOf(n) : nullptr;
    if (selfStrings != nullptr && static_cast<size_t>(j) < selfStrings->size()) {
      in.ReadStringInto(operand, (*selfStrings)[static_cast<size_t>(j)]);
      store.mapOverride = -1;
    } else {
      SetStringVariable(id(), nullptr, in.ReadString(operand));
    }
  }
}

// The common call: at most five numbers and five strings, no literal text,
// and the callee's cells all held by the store. Each number is read as
// ReadValue reads it, each string variable's text copied straight into its
// cell; any other string operand is read as ReadStringInto reads it. Every
// cell is written as the general form writes it, map override included.
// False, having done nothing, for any other call.
bool PassPlainArguments(Game_Interpreter& in, int32_t n, uint32_t option, const int32_t* numberOperands,
                        int32_t numbers, const int32_t* stringOperands, int32_t strings) {
  constexpr uint32_t kLiteralBits = ((1u << kLiteralStringBits) - 1u) << kLiteralStringShift;
  if (numbers > kFirstStringSlot || strings > kCommonSelfStringCount) return false;
  if ((option & kLiteralBits & (((1u << strings) - 1u) << kLiteralStringShift)) != 0) return false;
  Game_Variables& store = gGameVariables;
  const uint32_t event = static_cast<uint32_t>(n);
  if (event >= kCommonEventsWithSelfIds) return false;
  if (numbers != 0 && (event >= store.commonSelfNumbers.size() ||
                       store.commonSelfNumbers[event].size() < static_cast<size_t>(numbers))) {
    return false;
  }
  if (strings != 0 && (event >= store.commonSelfStrings.size() ||
                       store.commonSelfStrings[event].size() < static_cast<size_t>(strings))) {
    return false;
  }
  for (int32_t i = 0; i < numbers; ++i) {
    const int32_t value = in.ReadValue(numberOperands[i]);
    store.mapOverride = -1;
    store.commonSelfNumbers[event][static_cast<size_t>(i)] = value;
  }
  for (int32_t j = 0; j < strings; ++j) {
    std::string& cell = store.commonSelfStrings[event][static_cast<size_t>(j)];
    const int32_t operand = stringOperands[j];
    const uint32_t index = static_cast<uint32_t>(operand) - static_cast<uint32_t>(StringVariableIds.first);
    if (index < store.stringVariables.size() &&
        index <= static_cast<uint32_t>(StringVariableIds.last - StringVariableIds.first)) {
      cell = store.stringVariables[index];
    } else {
      in.ReadStringInto(operand, cell);
    }
    store.mapOverride = -1;
  }
  return true;
}

[[gnu::noinline, gnu::cold]] void ReportMissingCommonEvent(int32_t v) {
  ReportError(1, GetMessageText("【テストプレイ専用エラー】"),
              FormatText(GetMessageText("存在しないコモンEv%dを呼び出そうとしました"), {v % kCommonEventBase}), "");
}

}  // namespace

uint8_t CallEvent(Game_Interpreter& in) {
  const int32_t v = in.ReadValue(in.Arg(1));
  if (v < kCommonEventBase) {
    CallMapEvent(in, v);
    return 1;
  }
  const int64_t count = static_cast<int64_t>(gCommonEvents.size());
  int64_t n = v;
  if (v >= kRelativeBase) {
    int64_t t = int64_t{in.commonEvent} + (int64_t{v} - kRelativeSelf);
    if (t > count - 1) t = count - 1;
    if (t < 0) t = 0;
    n = t;
  } else {
    n = v - kCommonEventBase;  // v % kCommonEventBase, as v < kRelativeBase
  }
  if (n >= count) {
    if (TestPlay()) ReportMissingCommonEvent(v);
    return 1;
  }
  CallCommonEvent(in, static_cast<int32_t>(n), false);
  return 1;
}

void CallCommonEvent(Game_Interpreter& in, int32_t n, bool fromCommonFile) {
  const CommonEvent& event = gCommonEvents[static_cast<size_t>(n)];
  if (!in.CanCall()) {
    ReportTooDeep(fromCommonFile, FormatText(GetMessageText("コモンイベント %d [%s]"), {n, event.name}));
    return;
  }
  // The operands as Arg reads them (a missing one reads 0); no argument
  // read changes the command. A command that holds every operand the
  // option word names is read in place; a shorter one through a copy
  // padded with zeros.
  const EventCommand* command = in.currentCommand;
  const size_t argCount = command != nullptr ? command->args.size() : 0;
  const int32_t* args = command != nullptr ? command->args.data() : nullptr;
  const uint32_t option = argCount > 2 ? static_cast<uint32_t>(args[2]) : 0u;
  const int32_t numbers = static_cast<int32_t>(option & kNumberCountMask);
  const int32_t strings = static_cast<int32_t>((option >> kStringCountShift) & kNumberCountMask);
  const size_t operandCount = static_cast<size_t>(3 + numbers + strings + 1);
  std::array<int32_t, 3 + 2 * kNumberCountMask + 1> padded;
  if (argCount < operandCount) {
    padded.fill(0);
    for (size_t i = 0; i < argCount; ++i) padded[i] = args[i];
    args = padded.data();
  }
  const int32_t* numberOperands = args + 3;
  const int32_t* stringOperands = numberOperands + numbers;

  // The arguments reach the callee's self variables before the child
  // exists, so its first command sees them.
  if (!PassPlainArguments(in, n, option, numberOperands, numbers, stringOperands, strings)) {
    PassArguments(in, n, command, option, numberOperands, numbers, stringOperands, strings);
  }

  in.lastCalledCommonEvent = n;
  Game_Interpreter* child = in.PushChild(true);
  child->mapId = gMap.mapId;
  child->commonEvent = n;
  child->mapEvent = in.mapEvent;
  // A pushed child already stands at line 0 with its branch states cleared.
  child->commandList = &event.commands;

  const int32_t slot = event.returnSlot;
  if ((option & kWantsReturn) == 0 || slot < 0 || slot >= kCommonSelfSlotCount) return;
  int32_t target = 0;
  if (!MapReturnTarget(in, stringOperands[strings], target)) return;
  in.returnTarget = target;
  in.returnSource = CommonSelfId(n, slot);
}

void EndGame(Game_Interpreter& in) {
  gGameRunState.mainState = kMainQuit;
  FinishEvent(in);
  ShutdownGame(0);
}

CommandResult RunCallCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    case CmdEndGame: EndGame(in);
    case CmdCallEvent: return static_cast<CommandResult>(CallEvent(in));
    case CmdLoadCommonFile: return static_cast<CommandResult>(LoadCommonFile(in));
    default: return kind;
  }
}
