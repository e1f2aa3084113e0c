// The database commands: cell reads and writes, names and counts, resets
// (code 250), text-file import and export of rows (251), and row insert,
// remove and copy (252).
//
// The cell read and the cell write are exposed here on their own so that a
// prepared form of the command (one whose type, data, item and operand were
// worked out once) runs exactly the same steps, reports included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Database;
struct Game_Interpreter;

// The Database selector of the option word (bits 8-11): which Database a
// read, a count, a name lookup, an export or an import addresses. It is also
// the slot of the name indexes.
constexpr int32_t kDbSelectorVariable = 0;
constexpr int32_t kDbSelectorSystem = 1;
constexpr int32_t kDbSelectorUser = 2;

// The live Database of a selector; null for selectors that name none (3..15).
Database* DbBySelector(int32_t selector);
// The first cell ID of a selector's Database (1,100,000,000 variable,
// 1,300,000,000 system, 1,000,000,000 user); 0 for selectors that name none.
int32_t DbCellIdBase(int32_t selector);

// The number operators of the command, a the current value and b the operand:
// 0 assign (b), 1 add, 2 subtract, 3 multiply, 4 divide, 5 remainder,
// 6 maximum, 7 minimum. 32-bit wrap-around; division truncates toward zero and
// a divisor of 0 counts as 1 (so a / 0 = a and a mod 0 = 0); the one quotient
// that does not fit, -2,147,483,648 / -1, wraps to -2,147,483,648 (remainder 0).
// nullopt for operators 8..15, which change nothing.
std::optional<int32_t> ApplyDbNumberOperator(int32_t op, int32_t a, int32_t b);

// One write of the command into the variable Database, whatever Database the
// command selects. type, data and item are the numbers already read (names
// already resolved).
struct DbCellWrite {
  int32_t type = 0;
  int32_t data = 0;
  int32_t item = 0;
  // Operand form: 0 value (the operand is read as a value or, for a string
  // cell, as a string ID), 1 indirect (the operand's value is the ID to read),
  // 2 text (string cells only; `text` with its escapes expanded). Forms 3..15
  // do nothing.
  int32_t form = 0;
  int32_t op = 0;
  // The command's raw operand (args[5]).
  int32_t operand = 0;
  // The literal text of form 2 (null = empty).
  const std::string* text = nullptr;
};

// Checks the signs of type, data and item (each failure reported), composes
// the cell, reads its current content and stores the operator's result;
// every refusal is reported and leaves the cell unchanged.
void WriteDbCell(Game_Interpreter& in, const DbCellWrite& write);

// One read of a cell of the selected Database into a variable.
struct DbCellRead {
  int32_t selector = kDbSelectorVariable;
  int32_t type = 0;
  int32_t data = 0;
  int32_t item = 0;
  int32_t op = 0;
  // The variable ID that receives the result (already read through an
  // indirect operand when the command has one).
  int32_t target = 0;
};

// Checks the signs (each failure reported), composes the cell and combines
// the target with it: numbers by the operator, strings (escapes expanded)
// assigned (operator 0) or appended (operator 1). A cell and a target of
// different kinds are reported and nothing is written.
void ReadDbCell(Game_Interpreter& in, const DbCellRead& read);

// The command handlers: each reads the interpreter's current command and
// always finishes it (result 1).
uint8_t DbOperation(Game_Interpreter& in);
uint8_t DbCsv(Game_Interpreter& in);
uint8_t DbInsertDelete(Game_Interpreter& in);
