// The variable store's view of the live map and characters: gMap with its
// map events and gPlayer with its followers.
#include "state/variables_world_seam.h"

#include "data/game_data/map_file.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/map_far_view.h"
#include "world/variables_world.h"

namespace {

using Kind = VariableCharacterRef::Kind;

// Resolves a reference to a live character, or to nullptr when it names nothing. A map event is
// its index into gMap.events, checked against the list's size. For the other kind, index 0 is the
// player and index n > 0 is follower n-1, so index 2 gives gPlayer.followers[1].
Game_Character* CharacterOf(VariableCharacterRef who) {
  if (who.kind == Kind::MapEvent) {
    if (who.index < 0 || static_cast<size_t>(who.index) >= gMap.events.size()) return nullptr;
    return &gMap.events[static_cast<size_t>(who.index)];
  }
  if (who.index == 0) return &gPlayer;
  // For a negative index this cast wraps to a huge value, but the `who.index > 0` test on the next
  // line rejects such an index before follower is used.
  size_t follower = static_cast<size_t>(who.index - 1);
  return who.index > 0 && follower < gPlayer.followers.size() ? &gPlayer.followers[follower] : nullptr;
}

// Works straight on the globals gMap and gPlayer and holds no state of its own, so every call sees
// the live map as it is at that moment.
class LiveWorld final : public VariablesWorld {
 public:
  int32_t CurrentMapId() override { return gMap.mapId; }

  int32_t FindMapEvent(int32_t eventId) override {
    int32_t index = FindMapEventIndex(gMap.mapData, eventId);
    // The Game_Event list follows the map's event definitions; an index the
    // list does not reach names nothing.
    return index >= 0 && static_cast<size_t>(index) < gMap.events.size() ? index : -1;
  }

  int32_t FollowerCount() override { return static_cast<int32_t>(gPlayer.followers.size()); }

  // A reference that resolves to no character reads as 0 for every field.
  int32_t GetField(VariableCharacterRef who, CharacterIntField field) override {
    Game_Character* c = CharacterOf(who);
    if (c == nullptr) return 0;
    switch (field) {
      case CharacterIntField::PreciseX: return c->x;
      case CharacterIntField::PreciseY: return c->y;
      case CharacterIntField::Height: return c->height;
      // The shadow number is the first of the character bytes; a character with no bytes reads as
      // 255.
      case CharacterIntField::ShadowNumber: return c->characterBytes.empty() ? 255 : c->characterBytes[0];
      case CharacterIntField::Direction: return c->direction;
      case CharacterIntField::EightDirections: return c->eightDirectionChips;
      case CharacterIntField::PixelOffsetX: return c->offsetX;
      case CharacterIntField::PixelOffsetY: return c->offsetY;
    }
    return 0;
  }

  // Writes through a reference that resolves to nothing are dropped without effect.
  void SetField(VariableCharacterRef who, CharacterIntField field, int32_t value) override {
    Game_Character* c = CharacterOf(who);
    if (c == nullptr) return;
    switch (field) {
      case CharacterIntField::PreciseX:
        c->x = value;
        // Only the two precise-position fields notify the character after the store; the other
        // fields are stored plainly.
        c->NotePositionChanged();
        break;
      case CharacterIntField::PreciseY:
        c->y = value;
        c->NotePositionChanged();
        break;
      case CharacterIntField::Height: c->height = value; break;
      case CharacterIntField::ShadowNumber:
        // A character without bytes gets one, so the shadow number has a place. The value keeps
        // only its low 8 bits, so 300 is stored as 44.
        if (c->characterBytes.empty()) c->characterBytes.resize(1);
        c->characterBytes[0] = static_cast<uint8_t>(value);
        break;
      // Direction keeps the low 16 bits of the value, and the eight-direction setting keeps the
      // low 8.
      case CharacterIntField::Direction: c->direction = static_cast<int16_t>(value); break;
      case CharacterIntField::EightDirections: c->eightDirectionChips = static_cast<uint8_t>(value); break;
      case CharacterIntField::PixelOffsetX: c->offsetX = value; break;
      case CharacterIntField::PixelOffsetY: c->offsetY = value; break;
    }
  }

  void RefreshPage(VariableCharacterRef who) override {
    if (Game_Character* c = CharacterOf(who)) c->RefreshPage(1);
  }

  void MoveByPixels(VariableCharacterRef who, int32_t dx, int32_t dy) override {
    if (Game_Character* c = CharacterOf(who)) c->MoveByPixels(dx, dy);
  }

  std::string GraphicName(VariableCharacterRef who) override {
    Game_Character* c = CharacterOf(who);
    return c != nullptr ? c->graphicName : std::string();
  }

  void SetGraphic(VariableCharacterRef who, const std::string& name) override {
    if (Game_Character* c = CharacterOf(who)) c->SetGraphic(name);
  }

  // Axis 0 picks the horizontal value and any other axis picks the vertical one; the scroll, loop
  // and cell methods below use the same rule.
  int32_t PlayerQuarterPixel(int32_t axis) override { return axis == 0 ? gPlayer.quarterX : gPlayer.quarterY; }
  void SetPlayerMoving(uint8_t moving) override { gPlayer.moving = moving; }

  int32_t ScrollQuarterPixels(int32_t axis) override { return axis == 0 ? gMap.scrollX : gMap.scrollY; }
  void SetScrollQuarterPixels(int32_t axis, int32_t value) override {
    (axis == 0 ? gMap.scrollX : gMap.scrollY) = value;
  }
  int32_t MapLoops(int32_t axis) override { return axis == 0 ? gMap.loopHorizontal : gMap.loopVertical; }
  int32_t MapCells(int32_t axis) override { return axis == 0 ? gMap.Width() : gMap.Height(); }

  void ChangeFog() override { ChangeSceneFog(); }
  void ChangePanorama() override { ChangeScenePanorama(); }
};

// This single instance lives for the whole program, so the address handed to the variable store
// stays valid.
LiveWorld gLiveWorld;

}  // namespace

// The store keeps this address and calls back into the methods above for every world access.
void InstallLiveWorldForVariables() { InstallVariablesWorld(&gLiveWorld); }
