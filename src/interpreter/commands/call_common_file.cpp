// The common-file command: calls a common event by name, or imports a
// ".common" export file of common events once and calls the first event it
// added.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/game_data/common_event.h"
#include "interpreter/event_text.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/speedup.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/shell_values.h"

namespace {

constexpr uint32_t kExpandNameBit = 1u << 8;
constexpr std::string_view kCommonFileSuffix = ".common";

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The key of an imported file: its full path in one spelling (the guard
// gives the real letter case of what exists; the rest is folded), so that
// "Data\\A.common" and "data/a.COMMON" are one file and import once.
std::string ImportKey(const std::string& fullPath) {
  std::string key = fullPath;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// Gives every common event the store does not yet hold its self variables
// (100 number slots, 5 string slots).
void GrowCommonSelfVariables() {
  const size_t count = gCommonEvents.size();
  Game_Variables& store = gGameVariables;
  if (store.commonSelfNumbers.size() >= count && store.commonSelfStrings.size() >= count) return;
  if (store.commonSelfNumbers.size() < count) {
    store.commonSelfNumbers.resize(count, std::vector<int32_t>(kCommonSelfSlotCount, 0));
  }
  if (store.commonSelfStrings.size() < count) {
    store.commonSelfStrings.resize(count, std::vector<std::string>(kCommonSelfStringCount));
  }
  store.layoutGeneration.Bump();
}

// Imports the file once; the number of its first event, or nullopt when
// nothing can be called (a refused path, a missing file, a wrong magic, an
// empty file).
std::optional<int32_t> ImportOnce(const std::string& name) {
  const std::optional<std::string> path = ResolveEventPath(name);
  if (!path) return std::nullopt;
  const std::string key = ImportKey(*path);
  if (auto found = gImportedCommonEventIndex.find(key); found != gImportedCommonEventIndex.end()) {
    return found->second;
  }
  const int32_t first = static_cast<int32_t>(gCommonEvents.size());
  const int32_t added = ImportCommonEvents(*path, first);
  // A file of no events is not recorded: its number would name the events
  // of the next file imported.
  if (added <= 0) return std::nullopt;
  GrowCommonSelfVariables();
  gImportedCommonEventIndex[key] = first;
  for (size_t i = static_cast<size_t>(first); i < gCommonEvents.size(); ++i) {
    const CommonEvent& event = gCommonEvents[i];
    if (!event.name.empty()) gCommonEventNameIndex[event.name] = static_cast<int32_t>(i);
  }
  return first;
}

}  // namespace

uint8_t LoadCommonFile(Game_Interpreter& in) {
  // Handlers read their operands through currentCommand; the speed-up pass
  // below may rewrite the lists, so the call reads a copy of the command.
  const EventCommand command = in.currentCommand != nullptr ? *in.currentCommand : EventCommand();
  std::string name = command.strings.empty() ? std::string() : command.strings[0];
  if ((static_cast<uint32_t>(in.Arg(1)) & kExpandNameBit) != 0) {
    name = ExpandValuesForEvent(in, name);
  }

  int32_t target = -1;
  if (EndsWith(name, kCommonFileSuffix)) {
    if (in.isMainInterpreter == 0) {
      ReportError(1, GetMessageText("【エラー】並列イベント中では.commonファイルの読み込みはできません。"),
                  ErrorLocationText(), "");
      return 1;
    }
    if (gTestPlay != 0) {
      ReportError(1,
                  GetMessageText(
                      "【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。"),
                  GetMessageText("正常動作は保証できませんのでご了承ください"), ErrorLocationText());
    }
    const size_t before = gCommonEvents.size();
    const std::optional<int32_t> first = ImportOnce(name);
    if (!first) return 1;
    // The common events live in a deque, so every interpreter's list
    // (callers up the chain, parallel common events) stays where it was
    // while the list grows; the pass rewrites the lists in place.
    if (gCommonEvents.size() != before) OptimizeCommonEvents();
    target = *first;
  } else {
    auto found = gCommonEventNameIndex.find(name);
    if (found == gCommonEventNameIndex.end()) return 1;
    target = found->second;
  }
  if (target < 0 || static_cast<size_t>(target) >= gCommonEvents.size()) return 1;

  in.currentCommand = &command;
  CallCommonEvent(in, target, true);
  in.currentCommand = in.commandList != nullptr && in.line >= 0 && static_cast<size_t>(in.line) < in.commandList->size()
                          ? &(*in.commandList)[static_cast<size_t>(in.line)]
                          : nullptr;
  return 1;
}
