// What the variable store needs of the current map and the characters
// (gMap, its Game_Event list, gPlayer and its followers, fog and panorama),
// as one interface, since the store sits below the map. The live world
// (world/variables_world.h) is installed once at start-up
// (InstallShellServices, which the tests' and the benchmarks' mains call
// too); the store's tests install a small world of their own. Without one
// the store sees no map: no map id (-1), no events or followers, and the
// changes act on nothing.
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
  PreciseX,  // half cells
  PreciseY,
  Height,           // pixels the character is raised
  ShadowNumber,     // the first entry of its byte list (255 none)
  Direction,        // numeric keypad 1..9
  EightDirections,  // 1 when it moves in eight directions
  PixelOffsetX,     // inside the half cell
  PixelOffsetY,
};

class VariablesWorld {
 public:
  virtual ~VariablesWorld() = default;
  // gMap's map id; -1 when no map is current.
  virtual int32_t CurrentMapId() = 0;
  // The index of the map event with that id in the current map; -1 none.
  virtual int32_t FindMapEvent(int32_t eventId) = 0;
  // The number of the player's followers.
  virtual int32_t FollowerCount() = 0;

  virtual int32_t GetField(VariableCharacterRef who, CharacterIntField field) = 0;
  // A plain store (the shadow number stores the low 8 bits).
  virtual void SetField(VariableCharacterRef who, CharacterIntField field, int32_t value) = 0;
  // Game_Event::RefreshPage(1) of a map event.
  virtual void RefreshPage(VariableCharacterRef who) = 0;
  // Game_Character::MoveByPixels.
  virtual void MoveByPixels(VariableCharacterRef who, int32_t dx, int32_t dy) = 0;
  virtual std::string GraphicName(VariableCharacterRef who) = 0;
  // Game_Character::SetGraphic.
  virtual void SetGraphic(VariableCharacterRef who, const std::string& name) = 0;

  // The player's quarter-pixel position on one axis (0 x, 1 y) and its
  // moving flag.
  virtual int32_t PlayerQuarterPixel(int32_t axis) = 0;
  virtual void SetPlayerMoving(uint8_t moving) = 0;

  // The map scroll in quarter pixels (0 x, 1 y), the loop flag of that
  // axis, and the map's size in cells (for clamping the scroll).
  virtual int32_t ScrollQuarterPixels(int32_t axis) = 0;
  virtual void SetScrollQuarterPixels(int32_t axis, int32_t value) = 0;
  virtual int32_t MapLoops(int32_t axis) = 0;
  virtual int32_t MapCells(int32_t axis) = 0;

  // FarViewLayer::Change of the scene's fog and panorama.
  virtual void ChangeFog() = 0;
  virtual void ChangePanorama() = 0;
};

// Installs the world (null: none) and returns the one it replaces, so that
// a test can put that back.
VariablesWorld* InstallVariablesWorld(VariablesWorld* world);
// The installed world (never null: without one, a world without a map).
VariablesWorld& InstalledVariablesWorld();
