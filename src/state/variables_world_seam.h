// What the variable store needs of the current map and the characters
// (gMap, its Game_Event list, gPlayer and its followers, fog and panorama),
// as one table that the world installs once at start-up
// (InstallLiveWorldForVariables, world/variables_world.h), since the store
// sits below the map. Without it the store sees no map: no map id (-1), no
// events or followers, and the changes act on nothing.
#pragma once

#include <cstdint>
#include <string>

// A character as the field IDs name it.
struct VariableCharacterRef {
  enum class Kind : uint8_t { MapEvent, PartyMember };
  Kind kind = Kind::MapEvent;
  // MapEvent: the index in gMap's Game_Event list (FindMapEventIndex on the
  // current MapData). PartyMember: 0 the player, k follower k.
  int32_t index = 0;
};

// The integer fields of Game_Character that the field IDs reach.
enum class CharacterIntField : uint8_t {
  PreciseX,         // half cells
  PreciseY,
  Height,           // pixels the character is raised
  ShadowNumber,     // the first entry of its byte list (255 none)
  Direction,        // numeric keypad 1..9
  EightDirections,  // 1 when it moves in eight directions
  PixelOffsetX,     // inside the half cell
  PixelOffsetY,
};

struct VariablesWorldSeam {
  // gMap's map id; -1 when no map is current.
  int32_t (*currentMapId)();
  // The index of the map event with that id in the current map; -1 none.
  int32_t (*findMapEvent)(int32_t eventId);
  // The number of the player's followers.
  int32_t (*followerCount)();

  int32_t (*getField)(VariableCharacterRef who, CharacterIntField field);
  // A plain store (the shadow number stores the low 8 bits).
  void (*setField)(VariableCharacterRef who, CharacterIntField field, int32_t value);
  // Game_Event::RefreshPage(1) of a map event.
  void (*refreshPage)(VariableCharacterRef who);
  // Game_Character::MoveByPixels.
  void (*moveByPixels)(VariableCharacterRef who, int32_t dx, int32_t dy);
  std::string (*graphicName)(VariableCharacterRef who);
  // Game_Character::SetGraphic.
  void (*setGraphic)(VariableCharacterRef who, const std::string& name);

  // The player's quarter-pixel position on one axis (0 x, 1 y) and its
  // moving flag.
  int32_t (*playerQuarterPixel)(int32_t axis);
  void (*setPlayerMoving)(uint8_t moving);

  // The map scroll in quarter pixels (0 x, 1 y), the loop flag of that
  // axis, and the map's size in cells (for clamping the scroll).
  int32_t (*scrollQuarterPixels)(int32_t axis);
  void (*setScrollQuarterPixels)(int32_t axis, int32_t value);
  int32_t (*mapLoops)(int32_t axis);
  int32_t (*mapCells)(int32_t axis);

  // FarViewLayer::Change of the scene's fog and panorama.
  void (*changeFog)();
  void (*changePanorama)();
};

extern VariablesWorldSeam gVariablesWorld;

