/*
 * Turns an event command's character operand into the player, one of its followers or a map event,
 * and gives null wherever the number names nothing; CharacterByNumber keeps only the character.
 */
#include "interpreter/character_operand.h"

#include "data/game_data/map_file.h"
#include "state/game_interpreter.h"
#include "world/game_map.h"
#include "world/game_player.h"

NamedCharacter NamedCharacterByNumber(Game_Interpreter& in, int32_t operand) {
  int32_t n = in.ReadValue(operand);
  if (n < -7) return {};
  if (n <= -3) {
    // -3 is follower 0 and -7 is follower 4; an index past the party's size gives null.
    size_t follower = static_cast<size_t>(-n - 3);
    return {follower < gPlayer.followers.size() ? &gPlayer.followers[follower] : nullptr};
  }
  if (n == -2) return {&gPlayer};
  if (n == -1) {
    if (in.mapEvent == -1) return {};
    n = in.mapEvent;
  }
  int32_t index = FindMapEventIndex(gMap.mapData, n);
  if (index < 0 || static_cast<size_t>(index) >= gMap.events.size()) return {};
  Game_Event& event = gMap.events[static_cast<size_t>(index)];
  return {&event, &event};
}

Game_Character* CharacterByNumber(Game_Interpreter& in, int32_t operand) {
  return NamedCharacterByNumber(in, operand).character;
}
