// The variable store and the number side of the ID space.
#include "state/game_variables.h"

#include <limits>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/random_source.h"
#include "state/system_variables.h"
#include "state/variables_internal.h"
#include "state/variables_world_seam.h"

using namespace variables_internal;

Game_Variables gGameVariables{StaticInitTag{}};

namespace {

// The System Database types that size the variable sets: 14 + set.
constexpr int32_t kFirstVariableSetType = 14;
// Map numbers reach the self-variable lists from game numbers (the map
// override); a map past this never gets a list, so a wild number cannot
// make a huge allocation. No System Database map list holds more rows.
constexpr int32_t kMaxMapSelfMaps = 10000;
constexpr int32_t kMapSelfSlotCount = 10;

// Negative indices are rejected before the unsigned compare, so -1 never becomes a huge size_t
// that passes.
bool InList(int64_t index, size_t size) { return index >= 0 && static_cast<uint64_t>(index) < size; }

}  // namespace

namespace variables_internal {

std::string IdText(int32_t id) { return std::to_string(id); }

// Picks the database by range and splits the decimal fields. For 1,102,003,405 in the variable
// range this gives type 2, data 34 and item 5. An ID in no range returns the cell untouched, and
// callers test db against null.
DbCell DecodeDbCell(int32_t id, Database* variableDb) {
  DbCell cell;
  int32_t base = 0;
  if (UserDbIds.Contains(id)) {
    cell.db = &gUserDatabase;
    cell.which = 0;
    base = UserDbIds.first;
  } else if (VariableDbIds.Contains(id)) {
    cell.db = variableDb != nullptr ? variableDb : &gVariableDatabase;
    cell.which = 1;
    base = VariableDbIds.first;
  } else if (SystemDbIds.Contains(id)) {
    cell.db = &gSystemDatabase;
    cell.which = 2;
    base = SystemDbIds.first;
  } else {
    return cell;
  }
  cell.type = (id - base) / 1000000;
  cell.data = (id % 1000000) / 100;
  cell.item = id % 100;
  return cell;
}

void GrowVariableDbForRead(const DbCell& cell, Database* givenVariableDb) {
  // This applies only to the variable Database and only when the live one is used with
  // gDataVersion below 319. It grows the data count so the read index exists: data 7 with count 5
  // sets the count to 8.
  if (cell.which != 1 || givenVariableDb != nullptr || gDataVersion >= 319) return;
  if (cell.db->GetDataCount(cell.type) <= cell.data) cell.db->SetDataCount(cell.type, cell.data + 1);
}

void GrowDbForWrite(const DbCell& cell) {
  // Any database grows so that the written data row exists before SetNumber runs.
  if (cell.db->GetDataCount(cell.type) <= cell.data) cell.db->SetDataCount(cell.type, cell.data + 1);
}

}  // namespace variables_internal

Game_Variables::Game_Variables() : system(&gGameSystem) { Reset(); }

Game_Variables::Game_Variables(StaticInitTag) : system(&gGameSystem) {}

void Game_Variables::Reset() {
  mapOverride = -1;
  mapSelfVariables.clear();
  variableSets.clear();
  stringVariables.clear();
  // Each common event gets 100 zeroed number slots and 5 empty strings.
  commonSelfNumbers.assign(gCommonEvents.size(), std::vector<int32_t>(kCommonSelfSlotCount, 0));
  commonSelfStrings.assign(gCommonEvents.size(), std::vector<std::string>(kCommonSelfStringCount));
  variableSets.resize(kVariableSetCount);
  // With 15 types or fewer the System Database has no size types: every set
  // stays empty. A missing size type leaves its set empty.
  if (gSystemDatabase.typeData.size() > 15) {
    for (int32_t set = 0; set < kVariableSetCount; ++set) {
      // Set s is sized by System Database type 14 + s, so set 3 takes its row count from type 17.
      // A count of zero or below leaves the set empty.
      int32_t rows = gSystemDatabase.GetDataCount(kFirstVariableSetType + set);
      if (rows > 0) variableSets[static_cast<size_t>(set)].assign(static_cast<size_t>(rows), 0);
    }
  }
  layoutGeneration.Bump();
}

int32_t Game_Variables::TakeMapOverride() {
  int32_t map = mapOverride >= 0 ? mapOverride : InstalledVariablesWorld().CurrentMapId();
  mapOverride = -1;
  return map;
}

namespace {

// The override is taken on every access below the databases; the current
// map is looked up only when a map self variable needs it.
int32_t MapOf(int32_t takenOverride) {
  return takenOverride >= 0 ? takenOverride : InstalledVariablesWorld().CurrentMapId();
}

int32_t TakeOverrideOnly(Game_Variables& store) {
  int32_t taken = store.mapOverride;
  store.mapOverride = -1;
  return taken;
}

}  // namespace

namespace {

int32_t ReadMapSelf(const Game_Variables& store, int32_t map, int32_t id) {
  // ID 1,001,234 names event 123, slot 4. A missing map, event or slot reads 0, and reads never
  // grow the lists.
  int32_t event = (id % 100000) / 10;
  int32_t slot = id % 10;
  if (!InList(map, store.mapSelfVariables.size())) return 0;
  const auto& events = store.mapSelfVariables[static_cast<size_t>(map)];
  if (!InList(event, events.size())) return 0;
  const auto& slots = events[static_cast<size_t>(event)];
  return InList(slot, slots.size()) ? slots[static_cast<size_t>(slot)] : 0;
}

void WriteMapSelf(Game_Variables& store, int32_t map, int32_t id, int32_t value) {
  // With no current map and no override there is no list to address.
  if (map < 0 || map >= kMaxMapSelfMaps) return;
  size_t event = static_cast<size_t>((id % 100000) / 10);
  size_t slot = static_cast<size_t>(id % 10);
  auto& maps = store.mapSelfVariables;
  if (maps.size() <= static_cast<size_t>(map)) maps.resize(static_cast<size_t>(map) + 1);
  auto& events = maps[static_cast<size_t>(map)];
  if (events.size() <= event) events.resize(event + 1);
  auto& slots = events[event];
  if (slots.size() <= slot) slots.resize(slot + 1, 0);
  slots[slot] = value;
}

bool IsCommonSelfStringSlot(int32_t slot) {
  return slot >= kCommonSelfStringFirst && slot < kCommonSelfStringFirst + kCommonSelfStringCount;
}

int32_t* CommonSelfCell(Game_Variables& store, int64_t commonEvent, int32_t slot) {
  if (!InList(commonEvent, store.commonSelfNumbers.size())) return nullptr;
  auto& slots = store.commonSelfNumbers[static_cast<size_t>(commonEvent)];
  return InList(slot, slots.size()) ? &slots[static_cast<size_t>(slot)] : nullptr;
}

int32_t* VariableSetCell(Game_Variables& store, int32_t id) {
  // ID 2,300,045 names index 45 of set 3. Sets are sized only by Reset, so an index past the set's
  // size yields null rather than growth.
  int32_t set = (id - VariableSetIds.first) / 100000;
  int32_t index = id % 100000;
  if (!InList(set, store.variableSets.size())) return nullptr;
  auto& cells = store.variableSets[static_cast<size_t>(set)];
  return InList(index, cells.size()) ? &cells[static_cast<size_t>(index)] : nullptr;
}

void ReportUnsecuredVariable(int32_t id) {
  int32_t set = (id - VariableSetIds.first) / 100000;
  int32_t index = id % 100000;
  // The message names the size needed, index + 1: the normal variables for set 0, otherwise spare
  // set `set`.
  std::string message =
      set == 0
          ? FormatText(
                GetMessageText(
                    "エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください"),
                {index + 1})
          : FormatText(
                GetMessageText(
                    "エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください"),
                {set, index + 1});
  // This report puts the location first.
  ReportError(1, ErrorLocationText(), message, IdText(id));
}

void ReportUnusableTarget(int32_t id, int32_t value) {
  ReportError(1, FormatText(GetMessageText("格納先 %d 代入値 %d  変数処理:エラー、代入できません"), {id, value}),
              ErrorLocationText(), "");
}

const char* NumberIntoStringItemKey(int32_t which) {
  // The key follows DecodeDbCell's `which`: 0 user, 1 variable, anything else system.
  switch (which) {
    case 0: return "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
    case 1: return "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
    default: return "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
  }
}

void WriteDbNumber(int32_t id, int32_t value, Database* variableDb) {
  DbCell cell = DecodeDbCell(id, variableDb);
  if (cell.db == nullptr) {
    ReportUnusableTarget(id, value);
    return;
  }
  GrowDbForWrite(cell);
  // A true return means the number was stored; a false one falls through to the reports below.
  if (cell.db->SetNumber(cell.type, cell.data, cell.item, value)) return;
  // A type that does not exist was reported by the growth step already.
  if (cell.db->GetDataCount(cell.type) < 0) return;
  ReportError(1, GetMessageText(NumberIntoStringItemKey(cell.which)), ErrorLocationText(),
              FormatText(GetMessageText("格納先 %d"), {id}));
}

int32_t ReadDbNumber(int32_t id, Database* variableDb) {
  DbCell cell = DecodeDbCell(id, variableDb);
  if (cell.db == nullptr) return 0;
  GrowVariableDbForRead(cell, variableDb);
  return cell.db->GetNumber(cell.type, cell.data, cell.item);
}

}  // namespace

int32_t Game_Variables::GetVariableOfAnyRange(int32_t id, Database* variableDb) {
  // Database IDs are handled before the override is taken, so they leave a pending map override in
  // place. Every other ID clears it.
  if (id >= UserDbIds.first) return ReadDbNumber(id, variableDb);
  const int32_t taken = TakeOverrideOnly(*this);
  if (OldCommonSelfVariableIds.Contains(id)) {
    ReportError(1, GetMessageText("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
                ErrorLocationText(), "");
    return 0;
  }
  // IDs below the map self variables are literals, so 500 reads 500 and -3 reads -3.
  if (id < MapSelfVariableIds.first) return id;
  if (MapSelfVariableIds.Contains(id)) return ReadMapSelf(*this, MapOf(taken), id);
  if (CommonSelfVariableIds.Contains(id)) {
    int32_t slot = id % 100;
    // String slots 5..9 read as 0 here.
    if (IsCommonSelfStringSlot(slot)) return 0;
    int32_t* cell = CommonSelfCell(*this, (id - CommonSelfVariableIds.first) / 100, slot);
    return cell != nullptr ? *cell : 0;
  }
  // IDs from 1,600,000 up to the variable sets read 0.
  if (id < VariableSetIds.first) return 0;
  if (VariableSetIds.Contains(id)) {
    int32_t* cell = VariableSetCell(*this, id);
    return cell != nullptr ? *cell : 0;
  }
  if (StringVariableIds.Contains(id)) {
    ReportError(1, FormatText(GetMessageText("「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), {id}),
                ErrorLocationText(), "");
    // String variable IDs are reported and read as -1.
    return -1;
  }
  if (id < RandomValueIds.first) return 0;
  if (RandomValueIds.Contains(id)) {
    uint32_t bound = static_cast<uint32_t>(id - RandomValueIds.first) + 1;
    // The bound is the offset + 1, so 8,000,010 yields a value from 0 to 10.
    return static_cast<int32_t>(static_cast<uint32_t>(NextRandom(0)) % bound);
  }
  if (SystemVariableIds.Contains(id)) return GetSystemVariable(*this, id - SystemVariableIds.first);
  if (MapEventFieldIds.Contains(id)) return ReadMapEventField(id);
  if (PartyFieldIds.Contains(id)) return ReadPartyField(id);
  // Every ID in no listed range, system strings included, reads 0.
  return 0;
}

void Game_Variables::SetVariableOfAnyRange(int32_t id, int32_t value, Database* variableDb) {
  if (id >= UserDbIds.first) {
    WriteDbNumber(id, value, variableDb);
    return;
  }
  const int32_t taken = TakeOverrideOnly(*this);
  // Literal IDs take no write.
  if (id < MapSelfVariableIds.first) return;
  if (MapSelfVariableIds.Contains(id)) {
    WriteMapSelf(*this, MapOf(taken), id, value);
    return;
  }
  if (CommonSelfVariableIds.Contains(id)) {
    int32_t slot = id % 100;
    if (IsCommonSelfStringSlot(slot)) {
      ReportError(1, GetMessageText("整数をコモンセルフの文字列域に代入しようとしました"), ErrorLocationText(),
                  IdText(id));
      return;
    }
    // A missing common-self cell is ignored without a report, unlike a missing variable-set cell.
    if (int32_t* cell = CommonSelfCell(*this, (id - CommonSelfVariableIds.first) / 100, slot)) *cell = value;
    return;
  }
  if (VariableSetIds.Contains(id)) {
    if (int32_t* cell = VariableSetCell(*this, id)) {
      *cell = value;
    } else {
      ReportUnsecuredVariable(id);
    }
    return;
  }
  if (SystemVariableIds.Contains(id)) {
    SetSystemVariable(*this, id - SystemVariableIds.first, value);
    return;
  }
  if (MapEventFieldIds.Contains(id)) {
    WriteMapEventField(id, value);
    return;
  }
  // IDs in no listed range, the old common-self range among them, are ignored.
  if (PartyFieldIds.Contains(id)) WritePartyField(id, value);
}

// The third argument is unused.
int32_t* Game_Variables::ResolveVariablePointer(int32_t id, int32_t commonEvent, int32_t) {
  return ResolveVariableCell(id, commonEvent).cell;
}

ResolvedVariableCell Game_Variables::ResolveVariableCell(int32_t id, int32_t commonEvent) {
  ResolvedVariableCell result;
  // IDs above 16,000,000 use the live databases and that database's generation. An ID in no
  // database range, or a cell with no number pointer, gives an empty result, so an owner is never
  // set without a cell.
  if (id > 16000000) {
    // Always the live databases: the speed-up pass works on the live game.
    DbCell cell = DecodeDbCell(id, nullptr);
    if (cell.db == nullptr) return result;
    result.cell = cell.db->GetNumberPointer(cell.type, cell.data, cell.item);
    result.owner = &cell.db->layoutGeneration;
    result.generation = cell.db->layoutGeneration.value();
    if (result.cell == nullptr) result = {};
    return result;
  }
  int32_t* cell = nullptr;
  if (VariableSetIds.Contains(id)) {
    cell = VariableSetCell(*this, id);
  } else if (commonEvent < 0 || (id >= 1600005 && id <= 1600009)) {
    cell = nullptr;
  } else if (id >= ThisCommonEventSelfIds.first && id <= ThisCommonEventSelfIds.first + 99) {
    // 1,600,012 with commonEvent 7 names slot 12 of common event 7.
    cell = CommonSelfCell(*this, commonEvent, id % 100);
  } else if (CommonSelfVariableIds.Contains(id)) {
    int32_t slot = id % 100;
    if (!IsCommonSelfStringSlot(slot)) cell = CommonSelfCell(*this, (id - CommonSelfVariableIds.first) / 100, slot);
  }
  if (cell != nullptr) {
    result.cell = cell;
    result.owner = &layoutGeneration;
    result.generation = layoutGeneration.value();
  }
  return result;
}

bool IsNumberVariableIdOfAnyRange(int32_t id) {
  // The tests run in order. The string slots of "this common event" are strings. Everything else
  // below the string variables is a number, and common-self IDs go by slot.
  if (id >= 1600005 && id <= 1600009) return false;
  if (id < StringVariableIds.first) return true;
  if (CommonSelfVariableIds.Contains(id)) return !IsCommonSelfStringSlot(id % 100);
  if (StringVariableIds.Contains(id)) return false;
  // In 9,100,000..9,199,999 the IDs ending in 9 count as strings.
  if (id >= 9100000 && id <= 9199999 && id % 10 == 9) return false;
  if (SystemStringIds.Contains(id)) return false;
  DbCell cell = DecodeDbCell(id, nullptr);
  if (cell.db != nullptr) {
    const Database& db = *cell.db;
    // A Database cell is a number only when its type exists and its item kind is a number kind. An
    // unknown type or item counts as a string.
    if (!InList(cell.type, db.typeData.size())) return false;
    const auto& kinds = db.typeData[static_cast<size_t>(cell.type)].itemKinds;
    return InList(cell.item, kinds.size()) && IsDbNumberKind(kinds[static_cast<size_t>(cell.item)]);
  }
  return true;
}

void RebuildGameVariables() { gGameVariables = Game_Variables(); }

std::string GetStringVariable(int32_t id, int32_t ignored, Database* variableDb) {
  return gGameVariables.GetStringVariable(id, ignored, variableDb);
}

void SetStringVariable(int32_t id, Database* variableDb, std::string value) {
  gGameVariables.SetStringVariable(id, variableDb, std::move(value));
}

// ---------------------------------------------------------------------------
// IDs computed from game numbers.

int32_t ComposeDatabaseCellId(int32_t base, int32_t type, int32_t data, int32_t item) {
  // Summed in unsigned arithmetic so a wrap is defined. Base 1,100,000,000 with type 2, data 34
  // and item 5 gives 1,102,003,405, which DecodeDbCell splits back.
  const uint32_t id = static_cast<uint32_t>(base) + static_cast<uint32_t>(type) * 1000000u +
                      static_cast<uint32_t>(data) * 100u + static_cast<uint32_t>(item);
  return static_cast<int32_t>(id);
}
