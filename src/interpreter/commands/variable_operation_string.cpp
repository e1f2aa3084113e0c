// The string form of the variable operation: a string target gets the text
// of the string variable Y, with that of Z appended for the + calculation;
// the assignment += keeps the target's text in front.
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "interpreter/commands/variable_operation_internal.h"
#include "interpreter/event_text.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"

namespace {

// A string operand's text; the text of an ID that denotes no string adds
// nothing.
void AppendText(Game_Interpreter& in, int32_t id, std::string& added) {
  std::string text = in.ReadString(id);
  if (text != kNoStringText) added += text;
}

}  // namespace

void RunVariableStringOperation(Game_Interpreter& in, const VariableOperationArgs& args, int32_t target) {
  const int32_t options = args.options;
  std::string base = VarOpAssignmentOf(options) == kVarAdd ? in.ReadString(target) : std::string();
  int32_t y = (options & kVarOpIndirectY) ? in.ReadValue(args.y) : args.y;
  int32_t z = (options & kVarOpIndirectZ) ? in.ReadValue(args.z) : args.z;

  std::string added;
  if (y != 0) {
    if (IsNumberVariableId(y) || (options & kVarOpLiteralY)) {
      ReportError(1, GetMessageText("エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                  GetMessageText("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"), ErrorLocationText());
      return;
    }
    AppendText(in, y, added);
  }
  if (VarOpCalculationOf(options) == kCalcAdd && z != 0) AppendText(in, z, added);

  in.SetString(target, base + ExpandForEvent(in, added));
}
