// One event command of a map event page or a common event, and the reading
// of command lists from the data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/game_data/command_code.h"
#include "data/game_data/move_route.h"

class Database;

// The threaded form of a prepared command: the operation the interpreter's
// run of prepared commands executes it by, with its operands resolved, so
// that a run reads neither the code nor the jump and operand vectors. The
// speed-up pass derives it from the command's code, jumpTargets and
// resolvedOperands (which stay the command's own description) and derives
// it again whenever it changes them. op 0: the command is run by its code.
struct PreparedStep {
  int32_t op = 0;
  // The operand epoch the cells were resolved under.
  uint32_t epoch = 0;
  // Jump lines, a case number, or a database form's type, number index and
  // operator, by op.
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t* cells[3] = {};
  Database* database = nullptr;
};

struct EventCommand {
  // args[0] is the command code.
  std::vector<int32_t> args{0};
  // One byte; the interpreter reads it as a signed 8-bit level.
  int32_t indent = 0;
  std::vector<std::string> strings;
  std::vector<std::u16string> wideStrings;  // not filled by the readers
  // Empty, or exactly one route (move-route commands).
  std::vector<MoveRoute> moveRoutes;
  // Added by the common-event speed-up pass; empty after loading.
  std::vector<int32_t> jumpTargets;
  std::vector<int32_t*> resolvedOperands;
  PreparedStep prepared;

  // Reads one command at gReadPos of the data read buffer into this one.
  // A route flag of 0 or below leaves moveRoutes as it was. False when the
  // command is damaged: a negative count, a refused route or a short buffer.
  bool Read();

  int32_t Code() const { return args.empty() ? 0 : args[0]; }
};

// Argument i of a command; a missing argument reads 0.
inline int32_t ArgOf(const EventCommand& command, size_t i) { return i < command.args.size() ? command.args[i] : 0; }

// A command list that holds only the end of the event: what an event page or
// common event runs when it has no commands of its own.
std::vector<EventCommand> MakeEndOfEventList();

// Reads an int32 count and that many commands into `list` (replacing its
// content) and sets the code of the last one to CmdEndOfEvent. False when
// the count is below 1 or larger than the bytes left can hold, or a command
// is damaged; the list then holds the end of the event alone.
bool ReadEventCommandList(std::vector<EventCommand>& list);

// The same with the count already read.
bool ReadEventCommands(std::vector<EventCommand>& list, int32_t count);
