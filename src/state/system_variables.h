// System variables (IDs 9,000,000 + n) and system strings (9,900,000 + n):
// the engine's settings and state as events see them. They are not stored
// in a table: each number reads or writes a field of the store's
// Game_System, of the live state, or a value of another subsystem.
#pragma once

#include <cstdint>
#include <string>

struct Game_Variables;

// System variables 0..146 through the store's `system` (the live
// gGameSystem or a snapshot's); 0 when the store has none. Numbers not in
// use read -1 and write nothing.
int32_t GetSystemVariable(Game_Variables& store, int32_t n);
void SetSystemVariable(Game_Variables& store, int32_t n, int32_t value);

// System strings 1..71, on the live objects only. SetSystemString returns an
// empty string, which callers drop.
std::string GetSystemString(int32_t n);
std::string SetSystemString(int32_t n, std::string value);
