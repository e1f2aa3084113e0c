// Seeds of database_fuzz: each loader's input in its forms, behind the byte
// that chooses the loader.
#include "data/files/save_buffer.h"
#include "registry.h"
#include "support/writers/database_writer.h"

namespace {

// Puts the loader-choosing byte first. database_fuzz takes it modulo 4, and because its high bit
// is clear the loader keeps the usual read window.
std::vector<uint8_t> Behind(uint8_t choice, const std::vector<uint8_t>& input) {
  std::vector<uint8_t> seed{choice};
  seed.insert(seed.end(), input.begin(), input.end());
  return seed;
}

void WriteSeeds(const SeedFolder& out) {
  std::vector<DbTypeData> data;
  std::vector<DbType> defs;
  SplitDbTestTypes({MakeDbTestType("A", {1000, 2000, 1001}, 3), MakeDbTestType("B", {2000, 5}, 2)}, data, defs);
  data[1].nameSource = 1;
  const DbRecordTagForm forms[] = {DbRecordTagForm::None, DbRecordTagForm::MinusOne, DbRecordTagForm::Full};
  // Each record tag form gets one dat and one save section; the third form is also the scrambled
  // dat.
  for (int f = 0; f < 3; ++f) {
    DatabaseDatForm form;
    form.tagForms.assign(2, forms[f]);
    form.version = static_cast<uint8_t>(0xc0 + f);
    form.file.scrambled = f == 2;
    out.Write("dat_" + std::to_string(f), Behind(0, BuildDatabaseDat(data, form)));
    // The save section holds the same records after its tag and count.
    DataFileWriter section(true);
    // The count 2 matches the two types whose records follow.
    section.Byte(SaveDatabaseTag).Int32(2);
    for (const DbTypeData& type : data) WriteDbTypeDataRecord(section, type, forms[f]);
    out.Write("save_" + std::to_string(f), Behind(2, section.bytes()));
  }
  // Setting and clearing the project writer's flag gives both project forms.
  out.Write("project_long", Behind(1, BuildDatabaseProject(defs, true)));
  out.Write("project_short", Behind(1, BuildDatabaseProject(defs, false)));
  // A byte-order mark, quoted fields with a doubled quote, a field spanning a line break, an empty
  // field, raw low bytes, and a last row with no line end.
  std::string csv = "\xEF\xBB\xBF\"a\",\"b\",\r\n1,\"x\"\"y\",2,\r\n\"multi\nline\",,\x01\x03\x05\x07,\r\n3";
  out.Write("csv", Behind(3, std::vector<uint8_t>(csv.begin(), csv.end())));
}

SeedRegistration reg("database_fuzz", WriteSeeds);

}  // namespace
