// The character an event command's operand names.
#pragma once

#include <cstdint>

struct Game_Character;
struct Game_Event;
struct Game_Interpreter;

// The character an operand names and, when it is a map event, that event.
struct NamedCharacter {
  Game_Character* character = nullptr;
  Game_Event* mapEvent = nullptr;
};

// The operand read through the interpreter: -2 the player, -3..-7 its
// followers, -1 the interpreter's own map event, 0 and up a map event by id;
// null for none.
NamedCharacter NamedCharacterByNumber(Game_Interpreter& in, int32_t operand);
Game_Character* CharacterByNumber(Game_Interpreter& in, int32_t operand);
