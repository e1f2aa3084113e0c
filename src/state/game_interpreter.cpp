#include "state/game_interpreter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <utility>

#include "platform/window/key_input.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/window_waiters.h"

Game_Interpreter::~Game_Interpreter() {
  CloseStringInput();
  // The children go with the members; each clears its own pointers.
  gGameRunState.ForgetInterpreter(this);
}

Game_Interpreter::Game_Interpreter(const Game_Interpreter& other) : Game_InterpreterRecord(other) {
  stringInputHandle = 0;
  RelinkAfterTransfer(other, true);
}

Game_Interpreter::Game_Interpreter(Game_Interpreter&& other) noexcept : Game_InterpreterRecord(std::move(other)) {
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

namespace {

// Reset's work, spelled out where a record is made anew as well.
[[gnu::always_inline]] inline void ResetFields(Game_Interpreter& in) {
  in.mapId = 0;
  in.mapEvent = -1;
  in.commonEvent = -1;
  in.messageWait = 0;
  in.moveWait = 0;
  in.keyWait = 0;
  in.keyWaitMode = 0;
  in.waitFrames = 0;
  in.commandList = nullptr;
  in.childInterpreters.clear();
  in.ClearBranchStates();
  in.loopIndentStack.clear();
  in.lastKeyCode = 0;
  in.lastPadCode = 0;
  in.lastCalledCommonEvent = 0;
  in.returnTarget = 0;
  in.returnSource = 0;
}

}  // namespace

void Game_Interpreter::Reset() { ResetFields(*this); }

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

namespace {

// Zeroes 4 x sizeof...(I) states at `states` with one 16-byte store each. A
// fill loop or memset of this size becomes a string instruction, which
// costs one step per 8 bytes and more than these stores on every call.
template <size_t... I>
void ZeroStateBlocks(int32_t* states, std::index_sequence<I...>) {
  using Block = int32_t __attribute__((vector_size(16)));
  const Block zero{};
  (std::memcpy(states + 4 * I, &zero, sizeof zero), ...);
}

}  // namespace

void Game_Interpreter::ClearBranchStates() {
  static_assert(kClearedBranchStates % 4 == 2);
  ZeroStateBlocks(branchStates.data(), std::make_index_sequence<kClearedBranchStates / 4>());
  branchStates[kClearedBranchStates - 2] = 0;
  branchStates[kClearedBranchStates - 1] = 0;
}

void Game_Interpreter::PushLoop(int32_t indent, int32_t count) {
  loopIndentStack.push_back(indent);
  loopCountStack.push_back(count);
}

void Game_Interpreter::PopLoop() {
  if (!loopIndentStack.empty()) loopIndentStack.pop_back();
  if (!loopCountStack.empty()) loopCountStack.pop_back();
}

namespace {

// Records of ended calls, each as a newly made one, so that a call neither
// allocates nor builds a record. Never destroyed: a record's destruction
// reaches the run state, which may be gone at exit. Made on first use
// without a guard (interpreters run on one thread).
std::list<Game_Interpreter>* gSpareChildren = nullptr;
std::list<Game_Interpreter>& SpareChildren() {
  if (gSpareChildren == nullptr) [[unlikely]]
    gSpareChildren = new std::list<Game_Interpreter>();
  return *gSpareChildren;
}
constexpr size_t kMaxSpareChildren = 8;

}  // namespace

Game_Interpreter* Game_Interpreter::PushChild(bool commonEventCall) {
  if (!CanCall()) return nullptr;
  std::list<Game_Interpreter>& spare = SpareChildren();
  if (spare.empty()) {
    childInterpreters.emplace_front();
  } else {
    childInterpreters.splice(childInterpreters.begin(), spare, spare.begin());
  }
  // A new record or a spare one, which is as new: already in its reset state.
  Game_Interpreter& child = childInterpreters.front();
  child.callerInterpreter = this;
  child.isParallel = isParallel;
  child.callDepth = callDepth + 1;
  child.isMainInterpreter = commonEventCall ? isMainInterpreter : 0;
  child.line = 0;
  return &child;
}

void Game_Interpreter::RemoveFirstChild() {
  if (childInterpreters.empty()) return;
  std::list<Game_Interpreter>& spare = SpareChildren();
  if (spare.size() >= kMaxSpareChildren) {
    childInterpreters.pop_front();
    return;
  }
  // The record ends as it would on its own and is made anew in its place.
  childInterpreters.front().MakeAnew();
  spare.splice(spare.begin(), childInterpreters, childInterpreters.begin());
}

// Every field is listed: a field added to the record must be given its
// initial value here as well (the size check below is a reminder).
static_assert(sizeof(Game_InterpreterRecord) == 2296, "a new field of the record must be made anew in MakeAnew");

void Game_Interpreter::MakeAnew() {
  // As the destructor ends it: the string input, the run state's pointers
  // to this record, then the children (in Reset, with the fields it sets).
  CloseStringInput();
  gGameRunState.ForgetInterpreter(this);
  ResetFields(*this);

  // The fields Reset keeps or leaves alone.
  isMainInterpreter = 0;
  callDepth = 0;
  line = 0;
  callerInterpreter = nullptr;
  // Levels from 50 on are all 0 unless one was written (SetBranchState);
  // clearing only what may be set spares a 2 KB fill on every call.
  if (deepBranchStatesWritten != 0) {
    std::fill(branchStates.begin() + kClearedBranchStates, branchStates.end(), 0);
    deepBranchStatesWritten = 0;
  }
  // A copied list and the auto-start events may be large: their storage goes.
  if (commandCopy.capacity() != 0) std::vector<EventCommand>().swap(commandCopy);
  if (autoStartEvents.capacity() != 0) std::vector<CommonEvent>().swap(autoStartEvents);
  loopCountStack.clear();
  stringInputHandle = 0;
  stringInputTarget = 0;
  stringInputMaxLength = 0;
  stringInputText.clear();
  stringInputNoCancel = 0;
  keyInputOption = 0;
  downloadWait = 0;
  moveRouteWait = kNoMoveRouteWait;
  isParallel = 0;
  currentCommand = nullptr;
  scrollWait = 0;
}

void ReleaseMessageWaiter(Game_Interpreter* waiter) {
  if (waiter != nullptr) waiter->messageWait = 0;
}

void HandChoiceToWaiter(Game_Interpreter* waiter, int32_t indent, int32_t value) {
  if (waiter == nullptr) return;
  waiter->SetBranchState(indent, value);
  waiter->messageWait = 0;
}
