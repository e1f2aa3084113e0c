// The variable store and the variable-ID space.
//
// Every value an event command reads or writes is named by one signed
// 32-bit variable ID. The ranges mix literals, the game's own variables (self
// variables of map events and common events, normal and spare variables,
// string variables), a random source, system variables and strings, fields
// of map events and party members, and the cells of the three databases.
// GetVariable, SetVariable, IsNumberVariableId, GetStringVariable,
// SetStringVariable and Game_Variables::ResolveVariablePointer are the one
// place where an ID is decoded.
//
// Cell pointers. A pointer handed out by ResolveVariablePointer stays valid
// until the list holding the cell is resized or the store is reset, assigned,
// moved or loaded. Every such change bumps the owner's layoutGeneration (the
// store's own, or the database's), so code that keeps a pointer across
// commands keeps it as a ResolvedVariableCell and falls back to
// GetVariable / SetVariable when IsCurrent() is false. Code that resizes
// variableSets or commonSelfNumbers directly (the save reader) must call
// layoutGeneration.Bump().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "state/run_state.h"

struct Game_System;

// One range of the ID space, both ends included.
struct VariableIdRange {
  int32_t first;
  int32_t last;
  constexpr bool Contains(int32_t id) const { return id >= first && id <= last; }
};

inline constexpr VariableIdRange MapSelfVariableIds{1000000, 1499999};
inline constexpr VariableIdRange OldCommonSelfVariableIds{1500000, 1599999};
inline constexpr VariableIdRange VariableSetIds{2000000, 2999999};
inline constexpr VariableIdRange StringVariableIds{3000000, 3999999};
inline constexpr VariableIdRange RandomValueIds{8000000, 8999999};
inline constexpr VariableIdRange SystemVariableIds{9000000, 9099999};
inline constexpr VariableIdRange MapEventFieldIds{9100000, 9179999};
inline constexpr VariableIdRange PartyFieldIds{9180000, 9189999};
inline constexpr VariableIdRange SystemStringIds{9900000, 9999999};
inline constexpr VariableIdRange CommonSelfVariableIds{15000000, 15999999};
inline constexpr VariableIdRange UserDbIds{1000000000, 1099999999};
inline constexpr VariableIdRange VariableDbIds{1100000000, 1199999999};
inline constexpr VariableIdRange SystemDbIds{1300000000, 1399999999};

// The event-relative forms the interpreter rewrites before it calls here.
inline constexpr VariableIdRange ThisMapEventSelfIds{1100000, 1199999};
inline constexpr VariableIdRange ThisCommonEventSelfIds{1600000, 1699999};
inline constexpr VariableIdRange ThisMapEventFieldIds{9190000, 9199999};

// The nine-character text of an ID that denotes no string.
inline constexpr const char* kNoStringText = "<<ERROR>>";

// The number of variable sets (set 0 the normal variables, 1..9 spare) and
// the IDs each set spans.
inline constexpr int32_t kVariableSetCount = 10;
inline constexpr uint32_t kVariableSetStride = 100000;
// Slots of a common event's self variables: numbers 0..4 and 10..99,
// strings 5..9.
inline constexpr int32_t kCommonSelfSlotCount = 100;
inline constexpr int32_t kCommonSelfStringFirst = 5;
inline constexpr int32_t kCommonSelfStringCount = 5;
// The common events whose self variables have IDs.
inline constexpr uint32_t kCommonEventsWithSelfIds = 10000;
static_assert(kCommonEventsWithSelfIds * kCommonSelfSlotCount ==
              CommonSelfVariableIds.last - CommonSelfVariableIds.first + 1);

// A cell pointer with the layout generation it was taken under.
struct ResolvedVariableCell {
  int32_t* cell = nullptr;
  const DbLayoutGeneration* owner = nullptr;
  uint64_t generation = 0;

  // True while the pointer may still be used: the owner's storage has not
  // been resized, reset, assigned or loaded since.
  bool IsCurrent() const { return cell != nullptr && owner->value() == generation; }
};

struct Game_Variables {
  // The saved system state the system variables read and write (not owned).
  Game_System* system = nullptr;
  // Map number to use instead of the current map for the next access; -1 none.
  int32_t mapOverride = -1;
  // map -> event -> slot (0..9); grown by writes.
  std::vector<std::vector<std::vector<int32_t>>> mapSelfVariables;
  // Set 0 the normal variables, sets 1..9 the spare variables.
  std::vector<std::vector<int32_t>> variableSets;
  std::vector<std::string> stringVariables;
  // Per common event: 100 number slots (5..9 unused) and 5 string slots.
  std::vector<std::vector<int32_t>> commonSelfNumbers;
  std::vector<std::vector<std::string>> commonSelfStrings;
  // Bumped by every change that may move the cells of variableSets and
  // commonSelfNumbers (see the top of this file).
  DbLayoutGeneration layoutGeneration;

  // All lists empty, `system` the live gGameSystem, then Reset.
  Game_Variables();
  // The field defaults with `system` the live gGameSystem and no lists, for
  // the live global before start-up builds it (reads no other global).
  explicit Game_Variables(StaticInitTag);

  // Empties every list, then sizes the common-event self variables from
  // gCommonEvents and the variable sets from the System Database.
  void Reset();

  // The number an ID denotes (see GetVariable below), on this store. The
  // normal variables, by far the most used, are reached here without the
  // walk over the ranges.
  int32_t GetVariable(int32_t id, int32_t ignored = 0, Database* variableDb = nullptr) {
    // NormalVariableCell spelled out, so that no null test follows it.
    const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(VariableSetIds.first);
    if (index < kVariableSetStride && !variableSets.empty()) {
      const std::vector<int32_t>& normal = variableSets.front();
      if (index < normal.size()) {
        mapOverride = -1;
        return normal[index];
      }
    }
    return GetVariableOfAnyRange(id, variableDb);
  }
  void SetVariable(int32_t id, int32_t value, Database* variableDb = nullptr) {
    if (int32_t* cell = NormalVariableCell(id)) {
      mapOverride = -1;
      *cell = value;
      return;
    }
    SetVariableOfAnyRange(id, value, variableDb);
  }
  int32_t GetVariableOfAnyRange(int32_t id, Database* variableDb);
  void SetVariableOfAnyRange(int32_t id, int32_t value, Database* variableDb);
  // The cell of a normal variable (set 0) that exists; null for any other ID.
  int32_t* NormalVariableCell(int32_t id) {
    const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(VariableSetIds.first);
    if (index >= kVariableSetStride || variableSets.empty()) return nullptr;
    std::vector<int32_t>& normal = variableSets.front();
    return index < normal.size() ? normal.data() + index : nullptr;
  }
  // The cell of a common event's number self variable (slots 0..4 and
  // 10..99) that exists; null for any other ID. Reading or writing it is
  // what GetVariable and SetVariable do with the ID, but for the map
  // override, which they reset.
  int32_t* CommonSelfNumberCell(int32_t id) {
    const uint32_t offset = static_cast<uint32_t>(id) - static_cast<uint32_t>(CommonSelfVariableIds.first);
    if (offset > static_cast<uint32_t>(CommonSelfVariableIds.last - CommonSelfVariableIds.first)) return nullptr;
    const uint32_t slot = offset % 100u;
    if (slot - static_cast<uint32_t>(kCommonSelfStringFirst) < static_cast<uint32_t>(kCommonSelfStringCount)) {
      return nullptr;
    }
    const size_t event = offset / 100u;
    if (event >= commonSelfNumbers.size()) return nullptr;
    std::vector<int32_t>& slots = commonSelfNumbers[event];
    return slot < slots.size() ? slots.data() + slot : nullptr;
  }
  // A common event's self-variable lists, where its IDs exist (events
  // 0..9,999) and the store holds them; null otherwise. Number slot s is the
  // ID 15,000,000 + 100 x commonEvent + s (slots 5..9 unused there), string
  // entry e is slot 5 + e.
  std::vector<int32_t>* CommonSelfNumbersOf(int32_t commonEvent) {
    const uint32_t event = static_cast<uint32_t>(commonEvent);
    return event < kCommonEventsWithSelfIds && event < commonSelfNumbers.size() ? &commonSelfNumbers[event] : nullptr;
  }
  std::vector<std::string>* CommonSelfStringsOf(int32_t commonEvent) {
    const uint32_t event = static_cast<uint32_t>(commonEvent);
    return event < kCommonEventsWithSelfIds && event < commonSelfStrings.size() ? &commonSelfStrings[event] : nullptr;
  }
  // The stored text of a string variable or of a common event's string self
  // variable that exists; null for any other ID. Reading or writing it is
  // what GetStringVariable and SetStringVariable do with the ID, but for the
  // map override, which SetStringVariable resets.
  std::string* StringCell(int32_t id) {
    const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(StringVariableIds.first);
    if (index <= static_cast<uint32_t>(StringVariableIds.last - StringVariableIds.first)) {
      return index < stringVariables.size() ? stringVariables.data() + index : nullptr;
    }
    const uint32_t offset = static_cast<uint32_t>(id) - static_cast<uint32_t>(CommonSelfVariableIds.first);
    if (offset > static_cast<uint32_t>(CommonSelfVariableIds.last - CommonSelfVariableIds.first)) return nullptr;
    const uint32_t entry = offset % 100u - static_cast<uint32_t>(kCommonSelfStringFirst);
    if (entry >= static_cast<uint32_t>(kCommonSelfStringCount)) return nullptr;
    const size_t event = offset / 100u;
    if (event >= commonSelfStrings.size()) return nullptr;
    std::vector<std::string>& strings = commonSelfStrings[event];
    return entry < strings.size() ? strings.data() + entry : nullptr;
  }
  std::string GetStringVariable(int32_t id, int32_t ignored = 0, Database* variableDb = nullptr);
  void SetStringVariable(int32_t id, Database* variableDb, std::string value);

  // The cell an ID names for the common-event speed-up pass, or null where
  // the slow path must be kept. commonEvent resolves the event-relative form
  // 1,600,000 + slot. The map override is neither read nor reset.
  int32_t* ResolveVariablePointer(int32_t id, int32_t commonEvent, int32_t ignored = 0);
  // The same with the generation that tells a stale pointer.
  ResolvedVariableCell ResolveVariableCell(int32_t id, int32_t commonEvent);

  // The map a map-self-variable access addresses: the override or the
  // current map; the override is reset.
  int32_t TakeMapOverride();
};

extern Game_Variables gGameVariables;

// Replaces gGameVariables with a newly constructed store (every start of a
// game from the title, and tests).
void RebuildGameVariables();

// The live store's operations. variableDb replaces gVariableDatabase for
// variable-Database IDs (null = the live one).
inline int32_t GetVariable(int32_t id, int32_t ignored = 0, Database* variableDb = nullptr) {
  return gGameVariables.GetVariable(id, ignored, variableDb);
}
inline void SetVariable(int32_t id, int32_t value, Database* variableDb = nullptr) {
  gGameVariables.SetVariable(id, value, variableDb);
}
std::string GetStringVariable(int32_t id, int32_t ignored = 0, Database* variableDb = nullptr);
void SetStringVariable(int32_t id, Database* variableDb, std::string value);

// True when the ID denotes a number, false when it denotes a string (on the
// live databases).
bool IsNumberVariableIdOfAnyRange(int32_t id);
inline bool IsNumberVariableId(int32_t id) {
  // Below the string variables every ID is a number but the five string
  // slots of "this common event".
  if (id < StringVariableIds.first) return static_cast<uint32_t>(id) - 1600005u >= 5u;
  return IsNumberVariableIdOfAnyRange(id);
}

// The ID of a Database cell: base + type x 1,000,000 + data x 100 + item,
// base one of UserDbIds.first, VariableDbIds.first, SystemDbIds.first. The
// numbers are packed in decimal fields and not checked, as the games' data
// expects: item 100 of data 0 is item 0 of data 1, data 10,000 of type 0 is
// data 0 of type 1, and a sum past the 32-bit range wraps around. The store
// checks the ID it is then given like any other.
int32_t ComposeDatabaseCellId(int32_t base, int32_t type, int32_t data, int32_t item);
