// Writes database files for tests: the .dat (its three record tag forms) and
// the .project (short form after a 0xc0 .dat, long form otherwise), from the
// Database records themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "support/game_data_form.h"
#include "support/temp_folder.h"

// How one .dat record begins: no tag (the item count first), tag -1, or a tag
// of -2 or below followed by the name source.
enum class DbRecordTagForm { None, MinusOne, Full };

struct DatabaseDatForm {
  DataFileForm file;
  uint8_t version = 0xc1;
  uint8_t endByte = 0xc1;
  // Per record; records past the list are written in the full form.
  std::vector<DbRecordTagForm> tagForms;
};

// One record as it appears in the .dat (and, in the full form, in a save).
void WriteDbTypeDataRecord(DataFileWriter& out, const DbTypeData& type, DbRecordTagForm form = DbRecordTagForm::Full);
std::vector<uint8_t> BuildDatabaseDat(const std::vector<DbTypeData>& types, const DatabaseDatForm& form = {});

// The long form writes the settings block after each memo.
std::vector<uint8_t> BuildDatabaseProject(const std::vector<DbType>& types, bool longForm = true, bool utf8 = true);

// A type with the given item kinds, `rows` rows whose numbers are
// row * 100 + item and whose strings are "r<row>i<item>", data names
// "Data<row>", item names "Item<item>", defaults 7 * (item + 1).
struct DbTestType {
  DbTypeData data;
  DbType definition;
};
DbTestType MakeDbTestType(const std::string& name, const std::vector<int32_t>& kinds, int32_t rows);

// Puts such a type, named "T<type>", into slot `type` of a live Database
// (growing its lists) and marks the layout changed.
void PutDbTestType(Database& db, int32_t type, const std::vector<int32_t>& kinds, int32_t rows);

// Splits test types into the two lists of a Database.
void SplitDbTestTypes(const std::vector<DbTestType>& all, std::vector<DbTypeData>& data, std::vector<DbType>& defs);

// Writes <folder>/Data/<base>.dat and .project for the test types (the short
// .project form when the .dat's version is 0xc0).
void WriteDatabaseFiles(const TempFolder& folder, const std::string& base, const std::vector<DbTestType>& types,
                        const DatabaseDatForm& form = {});
