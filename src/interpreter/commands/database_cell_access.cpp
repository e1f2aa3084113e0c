// The core of a cell write and a cell read of the database command, shared by
// the command and its prepared forms.
#include <limits>

#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_command_internal.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"

using namespace database_command_internal;

// Maps a selector to one of the three global Databases. Any selector other than 0, 1 or 2 gives
// null, and callers such as ReadExistingNumberCell check for that before using it.
Database* DbBySelector(int32_t selector) {
  switch (selector) {
    case kDbSelectorVariable: return &gVariableDatabase;
    case kDbSelectorSystem: return &gSystemDatabase;
    case kDbSelectorUser: return &gUserDatabase;
    default: return nullptr;
  }
}

// Returns the first cell ID of the selected Database's range, which ComposeDatabaseCellId then
// offsets by type, data and item. 0 marks a selector with no Database, and ReadDbCell stops
// quietly on it.
int32_t DbCellIdBase(int32_t selector) {
  switch (selector) {
    case kDbSelectorVariable: return VariableDbIds.first;
    case kDbSelectorSystem: return SystemDbIds.first;
    case kDbSelectorUser: return UserDbIds.first;
    default: return 0;
  }
}

std::optional<int32_t> ApplyDbNumberOperator(int32_t op, int32_t a, int32_t b) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Sums, differences and products wrap at 32 bits.
  uint32_t ua = static_cast<uint32_t>(a);
  uint32_t ub = static_cast<uint32_t>(b);
  switch (op) {
    case 0: return b;
    // Adding as unsigned keeps the overflow defined, e.g. 2,147,483,647 + 1 wraps to
    // -2,147,483,648 once cast back.
    case 1: return static_cast<int32_t>(ua + ub);
    case 2: return static_cast<int32_t>(ua - ub);
    case 3: return static_cast<int32_t>(ua * ub);
    case 4:
      // A divisor of 0 leaves the current value as it is: 7 / 0 gives 7.
      if (b == 0) return a;
      // Signed division of the minimum by -1 would overflow, so that one case returns the minimum
      // directly.
      if (a == kMin && b == -1) return kMin;
      return a / b;
    case 5:
      // A remainder by -1 is always 0, and taking it from the minimum would overflow, so -1
      // returns 0 without dividing, as a divisor of 0 does.
      if (b == 0 || b == -1) return 0;
      return a % b;
    case 6: return a > b ? a : b;
    case 7: return a < b ? a : b;
    // nullopt tells every caller to leave its target unchanged.
    default: return std::nullopt;
  }
}

void WriteDbCell(Game_Interpreter& in, const DbCellWrite& w) {
  // CheckSigns reports each negative number with its value, and the write stops before any cell is
  // read.
  if (!CheckSigns(w.type, w.data, w.item, SignReport::WithNumber)) return;
  // Writes always address the variable Database.
  const int32_t cell = ComposeDatabaseCellId(VariableDbIds.first, w.type, w.data, w.item);
  // The kind of the composed ID decides which current content is fetched and which operand kinds
  // the forms below accept.
  bool numberCell = IsNumberVariableId(cell);
  int32_t currentNumber = 0;
  std::string currentText;
  // The current content is read before the form is handled so that operators other than assign can
  // combine with it, e.g. operator 1 on a cell holding 5 with an operand of 3 stores 8.
  if (numberCell) {
    currentNumber = in.ReadValue(cell);
  } else {
    currentText = in.ReadString(cell);
  }

  // Operators 8..15 give nullopt, so they store nothing and report nothing.
  auto storeNumber = [&](int32_t operand) {
    std::optional<int32_t> result = ApplyDbNumberOperator(w.op, currentNumber, operand);
    if (result) in.SetNumber(cell, *result);
  };
  // A string cell only takes assign (0) or append (1); any other operator leaves it unchanged.
  auto storeText = [&](const std::string& text) {
    if (w.op == 0) {
      in.SetString(cell, text);
    } else if (w.op == 1) {
      in.SetString(cell, currentText + text);
    }
  };

  switch (w.form) {
    // Form 0 reads the operand as a variable ID: as a value for a number cell or as a string for a
    // string cell. A kind mismatch is reported and nothing is stored.
    case 0:
      if (numberCell) {
        if (!IsNumberVariableId(w.operand)) {
          ReportDb(Message("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"), ErrorLocationText(),
                   "");
          return;
        }
        storeNumber(in.ReadValue(w.operand));
      } else {
        if (IsNumberVariableId(w.operand)) {
          ReportDb(Message("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"), ErrorLocationText(),
                   std::to_string(cell));
          return;
        }
        storeText(in.ReadString(w.operand));
      }
      return;
    // Form 1 makes two reads: the operand's value is the ID whose content is used, and the kind
    // check applies to that inner ID.
    case 1: {
      int32_t id = in.ReadValue(w.operand);
      if (numberCell) {
        if (!IsNumberVariableId(id)) {
          ReportDb(Message("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
                   FormatText(Message("代入先 %d"), {cell}), ErrorLocationText());
          return;
        }
        storeNumber(in.ReadValue(id));
      } else {
        if (IsNumberVariableId(id)) {
          ReportDb(Message("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"), ErrorLocationText(),
                   "");
          return;
        }
        storeText(in.ReadString(id));
      }
      return;
    }
    // Form 2 supplies literal text, which only a string cell can take. Its escapes are expanded in
    // the running event's context, and a null text counts as empty.
    case 2:
      if (numberCell) {
        ReportDb(Message("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"), ErrorLocationText(), "");
        return;
      }
      storeText(ExpandForEvent(in, w.text != nullptr ? *w.text : std::string()));
      return;
    // Forms 3..15 store nothing and report nothing.
    default: return;
  }
}

namespace {

// The most common read: a number cell that exists into a normal variable
// that exists, by an operator that stores. It does what the general form
// below does for it, without composing the cell's ID and taking it apart
// again. False (nothing done) for any other read.
bool ReadExistingNumberCell(Game_Interpreter& in, const DbCellRead& r) {
  constexpr int32_t kLastStoringOperator = 7;
  // The unsigned cast also rejects negative operators, so only 0..7 pass. This matters because the
  // operator's result below is dereferenced without a check.
  if (static_cast<uint32_t>(r.op) > kLastStoringOperator) return false;
  // The fields an ID holds without spilling into the next one (see
  // ComposeDatabaseCellId); signs included.
  if (static_cast<uint32_t>(r.type) > 99 || static_cast<uint32_t>(r.data) > 9999 ||
      static_cast<uint32_t>(r.item) > 99) {
    return false;
  }
  Database* db = DbBySelector(r.selector);
  // Both the Database and the target's normal-variable cell must exist; otherwise the general path
  // handles and reports the read.
  if (db == nullptr || gGameVariables.NormalVariableCell(r.target) == nullptr) return false;
  const int32_t* cell = db->GetNumberPointer(r.type, r.data, r.item);
  // A null pointer leaves the read to ReadDbCell's general path.
  if (cell == nullptr) return false;
  const int32_t value = *cell;
  const std::optional<int32_t> result = ApplyDbNumberOperator(r.op, in.ReadValue(r.target), value);
  in.SetNumber(r.target, *result);
  return true;
}

}  // namespace

void ReadDbCell(Game_Interpreter& in, const DbCellRead& r) {
  // Only when the fast path declines are the signs checked and reported, so negative numbers
  // always reach CheckSigns here.
  if (ReadExistingNumberCell(in, r)) return;
  if (!CheckSigns(r.type, r.data, r.item, SignReport::WithLocation)) return;
  int32_t base = DbCellIdBase(r.selector);
  // 0 means the selector names no Database: the read is dropped without a report.
  if (base == 0) return;
  const int32_t cell = ComposeDatabaseCellId(base, r.type, r.data, r.item);
  if (IsNumberVariableId(cell)) {
    // A number cell needs a number target; a string target is reported with both IDs and left
    // unchanged.
    if (!IsNumberVariableId(r.target)) {
      ReportDb(Message("DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
               FormatText(Message("代入先 %d 代入元 %d"), {r.target, cell}), ErrorLocationText());
      return;
    }
    int32_t current = in.ReadValue(r.target);
    std::optional<int32_t> result = ApplyDbNumberOperator(r.op, current, in.ReadValue(cell));
    // Operators 8..15 give nullopt and leave the target unchanged.
    if (result) in.SetNumber(r.target, *result);
    return;
  }
  if (IsNumberVariableId(r.target)) {
    ReportDb(FormatText(Message("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)"),
                        {cell, r.target}),
             ErrorLocationText(), "");
    return;
  }
  // The cell's text has its escapes expanded before StoreDbText assigns it (operator 0) or appends
  // it to the target's current text (operator 1).
  StoreDbText(in, r.target, r.op, ExpandForEvent(in, in.ReadString(cell)));
}
