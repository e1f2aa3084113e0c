// Fields of map events (9,100,000 + event id x 10 + digit) and of party
// members (9,180,000 + member x 10 + digit; member 0 the player, k follower
// k). Precise coordinates count half cells.
#include <algorithm>

#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/variables_internal.h"
#include "state/variables_world_seam.h"

namespace variables_internal {

namespace {

using Kind = VariableCharacterRef::Kind;

// Digit 9 is the graphic name, a string that only the graphic functions handle: ReadField reads it
// as 0 and WriteField ignores it.
constexpr int32_t kGraphicDigit = 9;

// The character an ID names; false when it names no existing character.
bool FindCharacter(int32_t id, VariableCharacterRef* who) {
  if (MapEventFieldIds.Contains(id)) {
    // The event number is the ID's tens part within the range, so 9,100,125 names event 12;
    // FindMapEvent turns it into an index, negative when the map has no such event.
    int32_t index = InstalledVariablesWorld().FindMapEvent((id - MapEventFieldIds.first) / 10);
    if (index < 0) return false;
    *who = {Kind::MapEvent, index};
    return true;
  }
  if (PartyFieldIds.Contains(id)) {
    int32_t member = (id - PartyFieldIds.first) / 10;
    // Member 0 is the player and 1..FollowerCount the followers, so two followers allow members
    // 0..2; 9,180,023 names member 2, digit 3.
    if (member > InstalledVariablesWorld().FollowerCount()) return false;
    *who = {Kind::PartyMember, member};
    return true;
  }
  return false;
}

int32_t ReadField(VariableCharacterRef who, int32_t digit) {
  auto get = [who](CharacterIntField field) { return InstalledVariablesWorld().GetField(who, field); };
  switch (digit) {
    // Whole cells are half the precise value, truncated toward zero: precise 7 reads 3.
    case 0: return get(CharacterIntField::PreciseX) / 2;
    case 1: return get(CharacterIntField::PreciseY) / 2;
    case 2: return get(CharacterIntField::PreciseX);
    case 3: return get(CharacterIntField::PreciseY);
    case 4: return get(CharacterIntField::Height);
    case 5: return get(CharacterIntField::ShadowNumber);
    case 6: return get(CharacterIntField::Direction);
    case 7: return get(CharacterIntField::PixelOffsetX);
    case 8: return get(CharacterIntField::PixelOffsetY);
    default: return 0;  // the graphic name is a string
  }
}

// Direction rules: 1..9; a four-direction character never keeps an odd
// (diagonal or centre) value, and nobody keeps 5.
int32_t FitDirection(VariableCharacterRef who, int32_t value) {
  // The value is first pulled into 1..9, so 0 becomes 1 and 12 becomes 9.
  int32_t direction = std::clamp(value, 1, 9);
  bool eightDirections = InstalledVariablesWorld().GetField(who, CharacterIntField::EightDirections) != 0;
  if (eightDirections) return direction == 5 ? 2 : direction;
  if (direction % 2 == 0) return direction;
  // A four-direction map event given any odd value faces 2, while a party member faces 8 for 7 or
  // 9 and 2 for 1 or 3.
  if (who.kind == Kind::MapEvent) return 2;
  return direction >= 7 ? 8 : 2;
}

// The shadow number of a party member is also kept in the live system
// state, so that it survives saves.
void KeepPartyShadow(int32_t member, int32_t value) {
  // The player's number is cut to 16 bits; follower k goes to slot k-1 and is dropped when that
  // slot does not exist.
  if (member == 0) {
    gGameSystem.playerShadowNumber = static_cast<int16_t>(value);
    return;
  }
  size_t entry = static_cast<size_t>(member - 1);
  if (entry < gGameSystem.followerShadowNumbers.size()) gGameSystem.followerShadowNumbers[entry] = value;
}

void WriteField(VariableCharacterRef who, int32_t digit, int32_t value) {
  VariablesWorld& world = InstalledVariablesWorld();
  auto set = [&world, who](CharacterIntField field, int32_t v) { world.SetField(who, field, v); };
  auto get = [&world, who](CharacterIntField field) { return world.GetField(who, field); };
  switch (digit) {
    // Doubling turns cells into half cells, done in unsigned arithmetic so that a huge value wraps
    // instead of overflowing a signed int.
    case 0: set(CharacterIntField::PreciseX, static_cast<int32_t>(static_cast<uint32_t>(value) * 2u)); break;
    case 1: set(CharacterIntField::PreciseY, static_cast<int32_t>(static_cast<uint32_t>(value) * 2u)); break;
    case 2: set(CharacterIntField::PreciseX, value); break;
    case 3: set(CharacterIntField::PreciseY, value); break;
    case 4: set(CharacterIntField::Height, value); break;
    case 5:
      // For map events the page is refreshed before the field is set.
      if (who.kind == Kind::MapEvent) world.RefreshPage(who);
      set(CharacterIntField::ShadowNumber, value & 0xFF);
      // The character keeps only the low 8 bits, while a party member's full value also goes to
      // the system state.
      if (who.kind == Kind::PartyMember) KeepPartyShadow(who.index, value);
      break;
    case 6:
      if (who.kind == Kind::MapEvent) world.RefreshPage(who);
      set(CharacterIntField::Direction, FitDirection(who, value));
      break;
    case 7: {
      // The offset is not set directly: the character moves by the difference from its current
      // offset, so from 4 a write of 10 moves it 6 pixels. The 64-bit difference is clamped into
      // int32.
      int64_t dx = int64_t{value} - get(CharacterIntField::PixelOffsetX);
      world.MoveByPixels(who, static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)), 0);
      break;
    }
    case 8: {
      int64_t dy = int64_t{value} - get(CharacterIntField::PixelOffsetY);
      world.MoveByPixels(who, 0, static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)));
      break;
    }
    default: break;
  }
}

}  // namespace

int32_t ReadMapEventField(int32_t id) {
  VariableCharacterRef who;
  // Unknown characters read 0 here but -1 through ReadPartyField; the ID's range, not which
  // function is called, decides whether it names a map event or a party member.
  return FindCharacter(id, &who) ? ReadField(who, id % 10) : 0;
}

void WriteMapEventField(int32_t id, int32_t value) {
  VariableCharacterRef who;
  if (FindCharacter(id, &who)) WriteField(who, id % 10, value);
}

int32_t ReadPartyField(int32_t id) {
  VariableCharacterRef who;
  return FindCharacter(id, &who) ? ReadField(who, id % 10) : -1;
}

void WritePartyField(int32_t id, int32_t value) {
  VariableCharacterRef who;
  if (FindCharacter(id, &who)) WriteField(who, id % 10, value);
}

bool ReadCharacterGraphic(int32_t id, std::string* name) {
  VariableCharacterRef who;
  if (id % 10 != kGraphicDigit || !FindCharacter(id, &who)) return false;
  *name = InstalledVariablesWorld().GraphicName(who);
  return true;
}

bool WriteCharacterGraphic(int32_t id, const std::string& name) {
  VariableCharacterRef who;
  // False for other digits or missing characters, so the caller can handle the ID another way.
  if (id % 10 != kGraphicDigit || !FindCharacter(id, &who)) return false;
  if (who.kind == Kind::MapEvent) InstalledVariablesWorld().RefreshPage(who);
  InstalledVariablesWorld().SetGraphic(who, name);
  // Flags in the run state that a character graphic changed.
  gGameRunState.characterGraphicsDirty = 1;
  return true;
}

}  // namespace variables_internal
