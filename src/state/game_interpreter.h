// The run-time object that executes one event: a list of event commands of a
// map event page or a common event, with every wait a command can start, the
// call stack of event calls, the per-indent branch states, the loop stacks
// and an open string input.
//
// Interpreters are held by value: one in Game_System (the main interpreter),
// 0 or 1 per Game_Event and per CommonEventRunner, and the children of an
// event call in childInterpreters. So the record is declared at the floor of
// the system state; its operations are implemented by the interpreter
// (src/interpreter: the record's life in game_interpreter.cpp, the frame
// update, the dispatcher and the command families).
//
// Copies. Copying copies every field deeply and commandList and
// callerInterpreter as plain pointers, with three exceptions that keep a
// copy from pointing into its source:
// - the children of the copy name the copy as their caller;
// - a commandList that points at the source's own commandCopy points at the
//   copy's commandCopy (currentCommand follows it to the same index);
// - the open string input stays with the source: a copy has none
//   (stringInputHandle 0), so destroying a copy never closes it.
// Moving carries the string input along, and the run state's pointers that
// named the source (current interpreter, message and choice waiters) name
// the destination.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "data/game_data/common_event.h"
#include "data/game_data/event_command.h"

struct Game_Character;
struct Game_Interpreter;

// The fields, in the record's order. Game_Interpreter adds the operations
// and the copy rules above.
struct Game_InterpreterRecord {
  static constexpr int32_t kBranchStateCount = 500;
  // moveRouteWait when the interpreter waits for no move route.
  static constexpr int32_t kNoMoveRouteWait = -1000;

  // 1 for the main interpreter and the common events it calls.
  uint8_t isMainInterpreter = 0;
  // 0 for a top-level interpreter; a called child has its caller's + 1.
  int32_t callDepth = 0;
  // Index of the current command in commandList; -1 after EndEvent.
  int32_t line = 0;
  // Waits: for the message or choice window, for moves, for a key.
  uint8_t messageWait = 0;
  uint8_t moveWait = 0;
  uint8_t keyWait = 0;
  // The map the running event belongs to.
  int32_t mapId = 0;
  // The map event being run, -1 none (a called common event keeps its
  // caller's, so that self-variable operands reach that map event).
  int32_t mapEvent = -1;
  // The common event being run; -1 = the commands are a map event's.
  int32_t commonEvent = -1;
  // Key-input wait mode; above 0 = waiting.
  int32_t keyWaitMode = 0;
  // Frames still to wait.
  int32_t waitFrames = 0;
  // The call stack below this interpreter; the first element runs first.
  std::list<Game_Interpreter> childInterpreters;
  // The interpreter whose event call created this one; null at the top.
  Game_Interpreter* callerInterpreter = nullptr;
  // One value per indent level (see Game_Interpreter::GetBranchState).
  std::array<int32_t, kBranchStateCount> branchStates{};
  // 1 once a branch state from level 50 on may have been written: a record
  // made anew clears those levels only then.
  uint8_t deepBranchStatesWritten = 0;
  // The commands being run; null = idle.
  const std::vector<EventCommand>* commandList = nullptr;
  // The interpreter's own copy of a command list, for lists that must
  // survive a change of their source.
  std::vector<EventCommand> commandCopy;
  // Main interpreter only: copies of the auto-start common events.
  std::vector<CommonEvent> autoStartEvents;
  // The common event this interpreter last called.
  int32_t lastCalledCommonEvent = 0;
  // Indent levels and remaining passes of the loops entered, innermost
  // last; 2,000,000,000 passes = endless. The count list may hold more
  // entries than the indent list; only the last entry of each is read.
  std::vector<int32_t> loopIndentStack;
  std::vector<int32_t> loopCountStack;
  // Codes last seen by the key-input wait.
  int32_t lastKeyCode = 0;
  int32_t lastPadCode = 0;
  // The open string input: its platform handle (0 none), target variable,
  // maximum length (4..5000), starting text and no-cancel flag.
  int32_t stringInputHandle = 0;
  int32_t stringInputTarget = 0;
  int32_t stringInputMaxLength = 0;
  std::string stringInputText;
  int32_t stringInputNoCancel = 0;
  // Option operand of the key-input command.
  int32_t keyInputOption = 0;
  // The token of the download this interpreter waits for (0 none).
  int32_t downloadWait = 0;
  // The character whose move route this interpreter waits for;
  // kNoMoveRouteWait when none.
  int32_t moveRouteWait = kNoMoveRouteWait;
  // 1 for a parallel common event's or map event's interpreter and its children.
  int32_t isParallel = 0;
  // The command being run.
  const EventCommand* currentCommand = nullptr;
  // A called event's return value: the caller's target ID (0 none) and the
  // ID read when the called event has ended.
  int32_t returnTarget = 0;
  int32_t returnSource = 0;
  // Wait until the map's scroll has finished.
  uint8_t scrollWait = 0;
};

struct Game_Interpreter : Game_InterpreterRecord {
  // A call from an interpreter whose callDepth is above this is refused.
  static constexpr int32_t kMaxCallDepth = 500;
  // How many branch states a reset or a start of a new list clears.
  static constexpr int32_t kClearedBranchStates = 50;
  // The loop count that stands for an endless loop.
  static constexpr int32_t kEndlessLoopCount = 2000000000;
  // Operands below this are numbers, never variable IDs.
  static constexpr int32_t kLiteralOperandLimit = 1000000;

  // An idle record: no commands, no children, no move-route wait.
  Game_Interpreter() = default;
  // Closes an open string input as a cancel does (the starting text is
  // stored into its target), then releases the members, children included,
  // and clears the run state's pointers to this interpreter.
  ~Game_Interpreter();
  Game_Interpreter(const Game_Interpreter& other);
  Game_Interpreter(Game_Interpreter&& other) noexcept;
  Game_Interpreter& operator=(const Game_Interpreter& other);
  Game_Interpreter& operator=(Game_Interpreter&& other) noexcept;

  // Forgets an open string input, depth 0, isMainInterpreter := isMain; the
  // main interpreter rebuilds autoStartEvents from gCommonEvents; then Reset.
  void Start(uint8_t isMain);
  // Makes the interpreter idle. Keeps line, branch states from level 50 on
  // and loopCountStack.
  void Reset();
  // Ends the running event: idle with line -1 (the interpreter's FinishEvent
  // also turns the map event back).
  void EndEvent();

  // Points the interpreter at a list from its start: commandList, line 0,
  // the first 50 branch states 0.
  void BeginCommands(const std::vector<EventCommand>* list);
  // The first 50 branch states := 0.
  void ClearBranchStates();
  // The branch state of an indent level; levels outside 0..499 read 0 and
  // are not written.
  int32_t GetBranchState(int32_t indent) const {
    return indent < 0 || indent >= kBranchStateCount ? 0 : branchStates[static_cast<size_t>(indent)];
  }
  void SetBranchState(int32_t indent, int32_t value) {
    const uint32_t level = static_cast<uint32_t>(indent);
    if (level < static_cast<uint32_t>(kClearedBranchStates)) {
      branchStates[level] = value;
    } else if (level < static_cast<uint32_t>(kBranchStateCount)) {
      branchStates[level] = value;
      deepBranchStatesWritten = 1;
    }
  }

  // Loops: a push or pop changes both stacks together.
  void PushLoop(int32_t indent, int32_t count);
  void PopLoop();
  bool InLoop() const { return !loopIndentStack.empty(); }
  // The indent of the innermost loop (-1 without one).
  int32_t LoopIndent() const { return loopIndentStack.empty() ? -1 : loopIndentStack.back(); }
  // The innermost loop's remaining passes (null without one).
  int32_t* LoopCount() { return loopCountStack.empty() ? nullptr : &loopCountStack.back(); }

  // Whether this interpreter may call another event (callDepth <= 500).
  bool CanCall() const { return callDepth <= kMaxCallDepth; }
  // Makes a new child at the front of childInterpreters for an event call:
  // reset, caller = this, isParallel inherited, callDepth this + 1 (for
  // every kind of call), isMainInterpreter inherited for a common-event call
  // and 0 for a map-event call, line 0 and the first 50 branch states 0.
  // The caller then sets mapId, mapEvent, commonEvent and the commands.
  // Null, and nothing made, when CanCall() is false.
  Game_Interpreter* PushChild(bool commonEventCall);
  // Removes the first child (a call that has ended) with the effects of its
  // destruction; its record is kept, as new, for a later PushChild.
  void RemoveFirstChild();

  // Idle: no commands to run.
  bool IsIdle() const { return commandList == nullptr; }

  // Operands: literals below 1,000,000 pass; the ranges that mean "this
  // event" become absolute variable IDs; reads and writes go through the
  // variable store with this event's map.
  // ReadValue and SetNumber take literals and existing normal variables
  // inline (for those the map and the ranges of this event change nothing),
  // every other operand in the OfAnyRange forms.
  int32_t ReadValue(int32_t v);
  int32_t ReadValueOfAnyRange(int32_t v);
  std::string ReadString(int32_t id);
  // ReadString's text assigned to `out` (which may be the cell read), so
  // that a stored text is copied once, into storage `out` already has.
  void ReadStringInto(int32_t id, std::string& out);
  void SetNumber(int32_t id, int32_t value);
  void SetNumberOfAnyRange(int32_t id, int32_t value);
  void SetString(int32_t id, const std::string& text);

  // Argument i of the current command; a missing argument reads 0.
  int32_t Arg(size_t i) const { return currentCommand == nullptr ? 0 : ArgOf(*currentCommand, i); }

 private:
  // After the record was copied or moved from `source`: children name this
  // as their caller, and a list pointer into the source's own copy points
  // into ours (currentCommand translated when the buffer was copied).
  void RelinkAfterTransfer(const Game_Interpreter& source, bool bufferCopied);
  // Closes an open string input as a cancel does.
  void CloseStringInput();
  // Ends what the record holds with the effects of its destruction and
  // gives every field the value of a newly made record.
  void MakeAnew();
};

#include "state/game_variables.h"
#include "state/shell_values.h"

inline int32_t Game_Interpreter::ReadValue(int32_t v) {
  if (v < kLiteralOperandLimit) return v;
  if (int32_t* cell = gGameVariables.NormalVariableCell(v)) {
    gGameVariables.mapOverride = -1;
    return *cell;
  }
  return ReadValueOfAnyRange(v);
}

inline void Game_Interpreter::SetNumber(int32_t id, int32_t value) {
  // An open debug window logs the write (the slow form does).
  if (gDebugWindowOpen < 1) {
    if (int32_t* cell = gGameVariables.NormalVariableCell(id)) {
      gGameVariables.mapOverride = -1;
      *cell = value;
      return;
    }
  }
  SetNumberOfAnyRange(id, value);
}
