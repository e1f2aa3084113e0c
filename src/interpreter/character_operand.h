// The character an event command's operand names.
#pragma once

#include <cstdint>

struct Game_Character;
struct Game_Interpreter;

// The operand read through the interpreter: -2 the player, -3..-7 its
// followers, -1 the interpreter's own map event, 0 and up a map event by id;
// null for none.
Game_Character* CharacterByNumber(Game_Interpreter& in, int32_t operand);
