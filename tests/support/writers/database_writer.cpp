/*
 * Turns DbTypeData and DbType values into database .dat and .project bytes, and builds test types
 * with predictable contents. A .dat record is an optional tag, the item kinds, a row count and,
 * for each row, its number cells followed by its string cells, with both counts taken from the
 * kinds. BuildDatabaseDat wraps the records between a version byte with a type count and an end
 * byte. BuildDatabaseProject writes each type's names, memo and, in the long form, its settings
 * block. MakeDbTestType fills a type with values derived from row and item indexes, and
 * WriteDatabaseFiles and PutDbTestType carry such types into files or into a live Database.
 */
#include "support/writers/database_writer.h"

#include <utility>

namespace {

// A kind that is neither a number kind nor a string kind is counted in neither total, so it gets
// no cell in a row.
void CountKinds(const std::vector<int32_t>& kinds, int32_t& numbers, int32_t& strings) {
  numbers = 0;
  strings = 0;
  for (int32_t kind : kinds) {
    if (IsDbNumberKind(kind))
      ++numbers;
    else if (IsDbStringKind(kind))
      ++strings;
  }
}

void WriteStringList(DataFileWriter& out, const std::vector<std::string>& list) {
  out.Int32(static_cast<int32_t>(list.size()));
  for (const std::string& text : list) out.String(text);
}

}  // namespace

void WriteDbTypeDataRecord(DataFileWriter& out, const DbTypeData& type, DbRecordTagForm form) {
  if (form == DbRecordTagForm::MinusOne) out.Int32(-1);
  // In the full form, a record tag of -2 or below is kept and any larger tag is written as -2: tag
  // -5 stays -5, tag 0 becomes -2. The name source follows the tag.
  if (form == DbRecordTagForm::Full) out.Int32(type.recordTag <= -2 ? type.recordTag : -2).Int32(type.nameSource);
  out.Int32(static_cast<int32_t>(type.itemKinds.size()));
  for (int32_t kind : type.itemKinds) out.Int32(kind);
  int32_t numbers = 0;
  int32_t strings = 0;
  CountKinds(type.itemKinds, numbers, strings);
  out.Int32(type.RowCount());
  for (size_t d = 0; d < static_cast<size_t>(type.RowCount()); ++d) {
    const int32_t* cells = type.Numbers(d);
    // Cells beyond the stored number count are written as 0, and missing texts as empty strings.
    // The row width therefore always follows the kinds, not the stored data.
    for (int32_t k = 0; k < numbers; ++k) out.Int32(k < type.NumberCount() ? cells[k] : 0);
    for (int32_t k = 0; k < strings; ++k)
      out.String(k < type.TextCount() ? std::string(type.Text(d, static_cast<size_t>(k))) : std::string());
  }
}

std::vector<uint8_t> BuildDatabaseDat(const std::vector<DbTypeData>& types, const DatabaseDatForm& form) {
  DataFileWriter body = MakeBodyWriter(form.file);
  body.Byte(form.version).Int32(static_cast<int32_t>(types.size()));
  for (size_t t = 0; t < types.size(); ++t) {
    // When tagForms is shorter than the type list, the remaining records use the full form. An
    // empty list writes every record in the full form.
    DbRecordTagForm tag = t < form.tagForms.size() ? form.tagForms[t] : DbRecordTagForm::Full;
    WriteDbTypeDataRecord(body, types[t], tag);
  }
  body.Byte(form.endByte);
  return WrapDataFile(DataFileKind::Standard, body, form.file);
}

// A project file has no header: it is the raw writer bytes, with texts converted through code page
// row 1 when not UTF-8.
std::vector<uint8_t> BuildDatabaseProject(const std::vector<DbType>& types, bool longForm, bool utf8) {
  DataFileWriter out(utf8, 1);
  out.Int32(static_cast<int32_t>(types.size()));
  for (const DbType& type : types) {
    out.String(type.name);
    WriteStringList(out, type.itemNames);
    WriteStringList(out, type.dataNames);
    out.String(type.memo);
    // The short form stops after the memo, leaving settingBytes and the item lists unwritten.
    if (!longForm) continue;
    out.Int32(static_cast<int32_t>(type.settingBytes.size()));
    for (uint8_t value : type.settingBytes) out.Byte(value);
    WriteStringList(out, type.itemTexts);
    out.Int32(static_cast<int32_t>(type.itemStringLists.size()));
    for (const auto& list : type.itemStringLists) WriteStringList(out, list);
    out.Int32(static_cast<int32_t>(type.itemIntLists.size()));
    for (const auto& list : type.itemIntLists) {
      out.Int32(static_cast<int32_t>(list.size()));
      for (int32_t value : list) out.Int32(value);
    }
    out.Int32(static_cast<int32_t>(type.itemDefaults.size()));
    for (int32_t value : type.itemDefaults) out.Int32(value);
  }
  return out.bytes();
}

DbTestType MakeDbTestType(const std::string& name, const std::vector<int32_t>& kinds, int32_t rows) {
  DbTestType result;
  result.data.itemKinds = kinds;
  int32_t numbers = 0;
  int32_t strings = 0;
  CountKinds(kinds, numbers, strings);
  result.data.AssignRows(static_cast<size_t>(rows), numbers, strings);
  for (int32_t d = 0; d < rows; ++d) {
    int32_t* cells = result.data.Numbers(static_cast<size_t>(d));
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (IsDbNumberKind(kinds[i])) {
        // The cell index comes from the kind, not from the item position. With kinds {1000, 2000,
        // 1001}, row 2 gets 200 in cell 0, 202 in cell 1, and text "r2i1" in text slot 0. A kind's
        // offset from 1000 (or 2000) must therefore be below the count of that kind.
        cells[kinds[i] - 1000] = d * 100 + static_cast<int32_t>(i);
      } else if (IsDbStringKind(kinds[i])) {
        result.data.SetText(static_cast<size_t>(d), static_cast<size_t>(kinds[i] - 2000),
                            "r" + std::to_string(d) + "i" + std::to_string(i));
      }
    }
  }
  DbType& def = result.definition;
  def.name = name;
  def.memo = name + " memo";
  def.dataNames.clear();
  for (int32_t d = 0; d < rows; ++d) def.dataNames.push_back("Data" + std::to_string(d));
  size_t count = kinds.size();
  def.itemNames.clear();
  def.itemDefaults.clear();
  for (size_t i = 0; i < count; ++i) {
    def.itemNames.push_back("Item" + std::to_string(i));
    def.itemDefaults.push_back(7 * static_cast<int32_t>(i + 1));
  }
  def.itemTexts.assign(count, "text");
  def.itemStringLists.assign(count, {"a", "b"});
  def.itemIntLists.assign(count, {1, 2, 3});
  // The 100-byte settings block is zero except for byte 5, so the long project form always writes
  // a recognizable non-zero block.
  def.settingBytes.assign(100, 0);
  def.settingBytes[5] = 9;
  return result;
}

void SplitDbTestTypes(const std::vector<DbTestType>& all, std::vector<DbTypeData>& data, std::vector<DbType>& defs) {
  data.clear();
  defs.clear();
  for (const DbTestType& type : all) {
    // Both lists keep the input order, so index t in each refers to the same test type.
    data.push_back(type.data);
    defs.push_back(type.definition);
  }
}

void WriteDatabaseFiles(const TempFolder& folder, const std::string& base, const std::vector<DbTestType>& types,
                        const DatabaseDatForm& form) {
  std::vector<DbTypeData> data;
  std::vector<DbType> defs;
  SplitDbTestTypes(types, data, defs);
  folder.Write("Data/" + base + ".dat", BuildDatabaseDat(data, form));
  // The .dat version chooses the project form: 0xc0 gives the short form and any other version the
  // long one. The project's text encoding follows the .dat's UTF-8 choice.
  folder.Write("Data/" + base + ".project", BuildDatabaseProject(defs, form.version != 0xc0, form.file.utf8));
}

void PutDbTestType(Database& db, int32_t type, const std::vector<int32_t>& kinds, int32_t rows) {
  DbTestType made = MakeDbTestType("T" + std::to_string(type), kinds, rows);
  // Both lists grow to type + 1 only when typeData is too short. Any new slots in between hold
  // default-constructed entries.
  if (db.typeData.size() <= static_cast<size_t>(type)) {
    db.typeData.resize(static_cast<size_t>(type) + 1);
    db.types.resize(static_cast<size_t>(type) + 1);
  }
  db.typeData[static_cast<size_t>(type)] = std::move(made.data);
  db.types[static_cast<size_t>(type)] = std::move(made.definition);
  // Bumped only after both slots hold the new type.
  db.layoutGeneration.Bump();
}
