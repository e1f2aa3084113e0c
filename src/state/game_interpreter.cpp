#include "state/game_interpreter.h"

#include <functional>
#include <utility>

#include "platform/key_input.h"
#include "state/game_system.h"
#include "state/window_waiters.h"
#include "state/run_state.h"

Game_Interpreter::~Game_Interpreter() {
  CloseStringInput();
  // The children go with the members; each clears its own pointers.
  gGameRunState.ForgetInterpreter(this);
}

Game_Interpreter::Game_Interpreter(const Game_Interpreter& other) : Game_InterpreterRecord(other) {
  stringInputHandle = 0;
  RelinkAfterTransfer(other, true);
}

Game_Interpreter::Game_Interpreter(Game_Interpreter&& other) noexcept
    : Game_InterpreterRecord(std::move(other)) {
  other.stringInputHandle = 0;
  RelinkAfterTransfer(other, false);
  other.commandList = nullptr;
  other.currentCommand = nullptr;
  gGameRunState.ReplaceInterpreter(&other, this);
}

Game_Interpreter& Game_Interpreter::operator=(const Game_Interpreter& other) {
  if (this != &other) {
    Game_Interpreter copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Game_Interpreter& Game_Interpreter::operator=(Game_Interpreter&& other) noexcept {
  if (this == &other) return *this;
  // What this held ends as its destruction would end it.
  CloseStringInput();
  childInterpreters.clear();
  Game_InterpreterRecord::operator=(std::move(other));
  other.stringInputHandle = 0;
  RelinkAfterTransfer(other, false);
  other.commandList = nullptr;
  other.currentCommand = nullptr;
  gGameRunState.ReplaceInterpreter(&other, this);
  return *this;
}

void Game_Interpreter::RelinkAfterTransfer(const Game_Interpreter& source, bool bufferCopied) {
  for (Game_Interpreter& child : childInterpreters) child.callerInterpreter = this;
  if (commandList != &source.commandCopy) return;
  commandList = &commandCopy;
  if (!bufferCopied || currentCommand == nullptr) return;
  const EventCommand* begin = source.commandCopy.data();
  const EventCommand* end = begin + source.commandCopy.size();
  std::less<const EventCommand*> before;
  if (!before(currentCommand, begin) && before(currentCommand, end)) {
    currentCommand = commandCopy.data() + (currentCommand - begin);
  } else {
    currentCommand = nullptr;
  }
}

void Game_Interpreter::CloseStringInput() {
  if (stringInputHandle == 0) return;
  const int32_t handle = stringInputHandle;
  stringInputHandle = 0;
  gGameRunState.stringInputOpen = 0;
  PlatformDeleteKeyInput(handle);
  gGameSystem.keyboardInputResult = -1;
  SetString(stringInputTarget, stringInputText);
}

void Game_Interpreter::Start(uint8_t isMain) {
  stringInputHandle = 0;  // an open input is forgotten, not closed
  callDepth = 0;
  isMainInterpreter = isMain;
  if (isMain == 1) {
    autoStartEvents.clear();
    for (const CommonEvent& event : gCommonEvents) {
      if ((event.condition & 0x0F) == 1) autoStartEvents.push_back(event);
    }
  }
  Reset();
}

void Game_Interpreter::Reset() {
  mapId = 0;
  mapEvent = -1;
  commonEvent = -1;
  messageWait = 0;
  moveWait = 0;
  keyWait = 0;
  keyWaitMode = 0;
  waitFrames = 0;
  commandList = nullptr;
  childInterpreters.clear();
  ClearBranchStates();
  loopIndentStack.clear();
  lastKeyCode = 0;
  lastPadCode = 0;
  lastCalledCommonEvent = 0;
  returnTarget = 0;
  returnSource = 0;
}

void Game_Interpreter::EndEvent() {
  commandList = nullptr;
  line = -1;
  loopIndentStack.clear();
}

void Game_Interpreter::BeginCommands(const std::vector<EventCommand>* list) {
  commandList = list;
  line = 0;
  ClearBranchStates();
}

void Game_Interpreter::ClearBranchStates() {
  for (int32_t i = 0; i < kClearedBranchStates; ++i) branchStates[i] = 0;
}

int32_t Game_Interpreter::GetBranchState(int32_t indent) const {
  if (indent < 0 || indent >= kBranchStateCount) return 0;
  return branchStates[indent];
}

void Game_Interpreter::SetBranchState(int32_t indent, int32_t value) {
  if (indent < 0 || indent >= kBranchStateCount) return;
  branchStates[indent] = value;
}

void Game_Interpreter::PushLoop(int32_t indent, int32_t count) {
  loopIndentStack.push_back(indent);
  loopCountStack.push_back(count);
}

void Game_Interpreter::PopLoop() {
  if (!loopIndentStack.empty()) loopIndentStack.pop_back();
  if (!loopCountStack.empty()) loopCountStack.pop_back();
}

Game_Interpreter* Game_Interpreter::PushChild(bool commonEventCall) {
  if (!CanCall()) return nullptr;
  Game_Interpreter& child = childInterpreters.emplace_front();
  child.Reset();
  child.callerInterpreter = this;
  child.isParallel = isParallel;
  child.callDepth = callDepth + 1;
  child.isMainInterpreter = commonEventCall ? isMainInterpreter : 0;
  child.line = 0;
  return &child;
}

void ReleaseMessageWaiter(Game_Interpreter* waiter) {
  if (waiter != nullptr) waiter->messageWait = 0;
}

void HandChoiceToWaiter(Game_Interpreter* waiter, int32_t indent, int32_t value) {
  if (waiter == nullptr) return;
  waiter->SetBranchState(indent, value);
  waiter->messageWait = 0;
}
