// Loading the three Databases, their name indexes, and the row operations of
// the variable Database that the database commands use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Name -> number, keys compared byte by byte. Every user looks a name up by
// exact match (or visits every entry), so the entries need no order, and a
// hash map builds in a fraction of a tree's time (it is rebuilt at every
// reset and load).
using DbNameIndex = std::unordered_map<std::string, int32_t>;

// Index slots: 0 the variable Database, 1 the system Database, 2 the user Database.
constexpr int32_t kDbSlotVariable = 0;
constexpr int32_t kDbSlotSystem = 1;
constexpr int32_t kDbSlotUser = 2;

extern std::array<DbNameIndex, 3> gDbTypeNameIndex;
extern std::array<std::vector<DbNameIndex>, 3> gDbDataNameIndex;  // one map per type
extern std::array<std::vector<DbNameIndex>, 3> gDbItemNameIndex;  // one map per type

// The variable Database's layout as loaded, one entry per type.
extern std::vector<int32_t> gVariableDbInitialRowCounts;
extern std::vector<std::vector<int32_t>> gVariableDbItemClasses;   // kind / 1000 per item
extern std::vector<std::vector<int32_t>> gVariableDbItemDefaults;  // the definition's default per item

// Reloads the system and user Databases (system types 1 to 3 get 10 extra
// rows), and the variable Database with its layout lists unless skipVariable.
void LoadDatabases(bool skipVariable);

// Points each of the three live Databases at all three (the cross
// references of their cells).
void LinkDatabases();

// Links the Databases and rebuilds all name indexes; a repeated name maps to
// its lowest number.
void BuildDatabaseNameIndexes();

// Mirrors in the data-name index of (slot, t) that count rows were inserted
// at position (count > 0) or removed from position on (count < 0).
void ShiftDataNameIndexes(int32_t slot, int32_t t, int32_t position, int32_t count);

// Inserts count new rows (with the item defaults) before row position of
// variable-Database type t, first growing the type to position when needed.
// False for negative arguments, a missing type, a position past 10,000, or
// when the rows the type holds plus count pass 10,000 (the growth to
// position is not counted, so the type may end with more).
bool InsertVariableDbRows(int32_t t, int32_t position, int32_t count);

// Resets row d of variable-Database type t to zeros, empty texts and the
// item defaults.
void ResetVariableDbData(int32_t t, int32_t d);
