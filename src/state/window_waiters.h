// How the message and choice windows release the event that waits for them.
// Implemented with the interpreter record (state/game_interpreter.cpp).
#pragma once

#include <cstdint>

struct Game_Interpreter;

// Clears the waiter's wait flag, so that it goes on with its next command.
// A null waiter: nothing.
void ReleaseMessageWaiter(Game_Interpreter* waiter);
// Stores `value` (the choice made + 2) into the waiter's branch slot
// `indent` and clears its wait flag. A null waiter or a slot outside the
// branch slots stores nothing (the wait flag is still cleared).
void HandChoiceToWaiter(Game_Interpreter* waiter, int32_t indent, int32_t value);
