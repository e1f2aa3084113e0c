// What the interpreter's lifecycle needs from subsystems that are built
// later (the current map's events, the operand writer). Each is a hook with a placeholder that the owning subsystem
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

// Stores `text` into the variable `id` as `interpreter` addresses it
// (Game_Interpreter::SetString: event-relative ranges resolved, watched
// writes logged). Placeholder: nothing (no variable store yet).
using InterpreterStringWriter = void (*)(Game_Interpreter& interpreter, int32_t id, const std::string& text);
void SetInterpreterStringWriter(InterpreterStringWriter writer);
void StoreInterpreterString(Game_Interpreter& interpreter, int32_t id, const std::string& text);

