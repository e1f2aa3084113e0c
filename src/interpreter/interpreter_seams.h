// What the interpreter's lifecycle needs from subsystems that are built
// later (the current map's events, the platform's text input, the operand
// writer). Each is a hook with a placeholder that the owning subsystem
// replaces at start-up with its real operation (tests install their own).
#pragma once

#include <cstdint>
#include <string>

struct Game_Interpreter;

// At the end of an event the main interpreter ran at depth 0: when the
// current map has the map event `mapEventId`, undoes its turn toward the
// player (when its turned byte is set: clears it and, unless its direction
// is fixed, restores the saved direction when that is not 0) and returns
// true. False when the current map has no such event. Placeholder: false
// (no map yet).
using MapEventTurnRestorer = bool (*)(int32_t mapEventId);
void SetMapEventTurnRestorer(MapEventTurnRestorer restorer);
bool RestoreTurnedMapEvent(int32_t mapEventId);

// Deletes the platform text input of an open string input. Placeholder:
// nothing (no text input yet).
using StringInputDeleter = void (*)(int32_t handle);
void SetStringInputDeleter(StringInputDeleter deleter);
void DeleteStringInput(int32_t handle);

// Stores `text` into the variable `id` as `interpreter` addresses it
// (Game_Interpreter::SetString: event-relative ranges resolved, watched
// writes logged). Placeholder: nothing (no variable store yet).
using InterpreterStringWriter = void (*)(Game_Interpreter& interpreter, int32_t id, const std::string& text);
void SetInterpreterStringWriter(InterpreterStringWriter writer);
void StoreInterpreterString(Game_Interpreter& interpreter, int32_t id, const std::string& text);

// The platform text input of an open string input: its state (0 still
// typing, 1 confirmed, 2 cancelled) and its typed text. Placeholder: the
// input counts as confirmed with an empty text (no text input yet).
struct StringInputPlatform {
  int32_t (*state)(int32_t handle) = nullptr;
  std::string (*text)(int32_t handle) = nullptr;
};
void SetStringInputPlatform(const StringInputPlatform& platform);
int32_t StringInputState(int32_t handle);
std::string StringInputText(int32_t handle);

