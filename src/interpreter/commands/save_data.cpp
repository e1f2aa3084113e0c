// The save-data commands (codes 220, 221, 222).
#include "interpreter/commands/save_data.h"

#include <string_view>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/path_utils.h"
#include "data/game_data/command_code.h"
#include "input/input_state.h"
#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/save_cache.h"
#include "world/save_variables.h"
#include "world/saving.h"

namespace {

// The three-byte code that NormaliseSaveDataName turns into a backslash.
constexpr std::string_view kTextCodeBackslash = "\x01\x02\x01";

constexpr const char* kOutsideGameFolderText =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kParallelLoadText =
    "【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！";

// Every interpreter stops for the rest of this frame.
void AbortInterpretersForLoad() { gLoadAbort = 1; }

// Operand decoding shared by the three commands: the file (args[2]) and the
// path check. `asksString` is how the command tells a string operand.
bool DecodeTarget(Game_Interpreter& in, bool askByReading, SaveDataTarget& target) {
  // The save and load command tells a string operand by reading it and comparing with
  // kNoStringText. The variable commands use the operand's ID class instead.
  const int32_t operand = in.Arg(2);
  bool isString = false;
  std::string text;
  if (askByReading) {
    text = in.ReadString(operand);
    isString = text != kNoStringText;
  } else {
    isString = !IsNumberVariableId(operand);
    if (isString) text = in.ReadString(operand);
  }
  if (isString) {
    target.name = NormaliseSaveDataName(std::move(text));
  } else {
    // A number operand sets only the slot; the name keeps its default.
    target.slot = in.ReadValue(operand);
  }
  // The path check also applies to the default name. On failure an error is reported and the
  // command does nothing.
  if (IsSafeRelativePath(target.name, 1)) return true;
  ReportError(1, GetMessageText(kOutsideGameFolderText), target.name, ErrorLocationText());
  return false;
}

// The variable of the save file (args[3], read as an operand when bit 0 of
// args[4] is set).
int32_t SaveVariableId(Game_Interpreter& in) {
  int32_t id = in.Arg(3);
  // args[4] is consulted only when the command carries at least five arguments.
  if (in.currentCommand != nullptr && in.currentCommand->args.size() >= 5 && (in.Arg(4) & 1) != 0) {
    id = in.ReadValue(id);
  }
  return id;
}

void SaveLoad(Game_Interpreter& in) {
  // Pending saves are flushed before anything else, even when the target then fails to decode.
  FlushPendingSaves();
  const int32_t mode = in.Arg(1);
  SaveDataTarget target;
  if (!DecodeTarget(in, true, target)) return;
  switch (mode) {
    case 0:
      // Input permissions are copied into the game system before it is saved.
      CaptureInputPermissions(gGameSystem);
      SaveGame(target.slot, target.name);
      return;
    case 1:
      if (in.isParallel >= 1) {
        ReportError(1, GetMessageText(kParallelLoadText), ErrorLocationText(), "");
        return;
      }
      // A successful load replaces the interpreters: `in` is not used after it.
      if (!LoadSaveFile(gSaveCache, target.slot, true, false, target.name)) return;
      // After a live load, a transition starts, the main interpreter loses its command list, and
      // every interpreter stops for the frame.
      gGameRunState.StartTransition();
      gGameSystem.mainInterpreter.commandList = nullptr;
      AbortInterpretersForLoad();
      return;
    case 2:
      // The replay-style load stops the interpreters only when the file loads.
      if (LoadSaveFile(gSaveCache, target.slot, false, true, target.name)) AbortInterpretersForLoad();
      return;
    default: return;
  }
}

void ReadSaveData(Game_Interpreter& in) {
  SaveDataTarget target;
  if (!DecodeTarget(in, false, target)) return;
  const int32_t id = SaveVariableId(in);
  const int32_t receiver = in.Arg(1);
  // The receiver's ID class decides whether a number or a string is read from the save file.
  if (IsNumberVariableId(receiver)) {
    in.SetNumber(receiver, ReadSaveVariable(target.slot, id, target.name));
  } else {
    in.SetString(receiver, ReadSaveStringVariable(target.slot, id, target.name));
  }
}

void WriteSaveData(Game_Interpreter& in) {
  SaveDataTarget target;
  if (!DecodeTarget(in, false, target)) return;
  const int32_t id = SaveVariableId(in);
  const int32_t value = in.Arg(1);
  if (IsNumberVariableId(value)) {
    WriteSaveVariable(target.slot, id, in.ReadValue(value), target.name);
  } else {
    WriteSaveStringVariable(target.slot, id, in.ReadString(value), target.name);
  }
}

}  // namespace

std::string NormaliseSaveDataName(std::string name) {
  std::string codesDone;
  codesDone.reserve(name.size());
  // The first pass turns each three-byte code into a backslash, so a code next to a backslash
  // becomes part of the same run.
  for (size_t at = 0; at < name.size();) {
    if (name.compare(at, kTextCodeBackslash.size(), kTextCodeBackslash) == 0) {
      codesDone += '\\';
      at += kTextCodeBackslash.size();
    } else {
      codesDone += name[at++];
    }
  }
  // Replacing each pair by one, again and again, leaves one of every run.
  std::string result;
  result.reserve(codesDone.size());
  for (char c : codesDone) {
    // A backslash is dropped when the last kept character is one, e.g. a\\\b gives a\b.
    if (c == '\\' && !result.empty() && result.back() == '\\') continue;
    result += c;
  }
  return result;
}

CommandResult RunSaveCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    case CmdSaveLoad: SaveLoad(in); break;
    case CmdReadSaveVariable: ReadSaveData(in); break;
    case CmdWriteSaveVariable: WriteSaveData(in); break;
    default: break;
  }
  // The command's result kind is returned unchanged for every code.
  return kind;
}
