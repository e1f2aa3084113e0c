// Helpers shared by the files of the variable store: the decoding of the
// database ranges and the fields of map events and party members.
#pragma once

#include <cstdint>
#include <string>

class Database;

namespace variables_internal {

// A database cell ID decoded: the Database (null for the unused ranges
// 1,200,000,000.. and 1,400,000,000..), type, data and item.
struct DbCell {
  Database* db = nullptr;
  int32_t type = 0;
  int32_t data = 0;
  int32_t item = 0;
  int32_t which = 0;  // 0 user, 1 variable, 2 system
};

// Decodes an ID of 1,000,000,000 or above. variableDb (null = the live one)
// stands for the variable Database.
DbCell DecodeDbCell(int32_t id, Database* variableDb);

// The read growth rule of the variable Database: only on the live one and
// for data older than version 319, a read past the last row first grows
// the type to hold it.
void GrowVariableDbForRead(const DbCell& cell, Database* givenVariableDb);

// Grows the cell's type to hold its row when it is shorter (every write).
void GrowDbForWrite(const DbCell& cell);

// The ID in decimal, as reports give it.
std::string IdText(int32_t id);

// Fields of map events (9,100,000..9,179,999) and party members
// (9,180,000..9,189,999), by ID.
int32_t ReadMapEventField(int32_t id);
void WriteMapEventField(int32_t id, int32_t value);
int32_t ReadPartyField(int32_t id);
void WritePartyField(int32_t id, int32_t value);
// The graphic file names (field digit 9); false when the ID names no
// existing character or another field.
bool ReadCharacterGraphic(int32_t id, std::string* name);
bool WriteCharacterGraphic(int32_t id, const std::string& name);

}  // namespace variables_internal
