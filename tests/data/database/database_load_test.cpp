/*
 * Tests Database::Load, which reads two files under the data folder for a base path: a .dat file
 * of per-type cell records and a .project file of type definitions. Each test writes both files
 * into a temporary game folder with the database writers and loads them into a fresh Database. It
 * then checks the cells, definitions, record tags and name sources, the version byte left in
 * gDbFormatVersion, and which message boxes MessageBoxCatcher caught. Damaged files must make Load
 * return 0 with one message box, missing files end the program with exit code 1, and cut files
 * keep only what was read.
 */
#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "data/files/save_buffer.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "support/game_data_form.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/data_file_writer.h"
#include "support/writers/database_writer.h"

namespace {

// The path of both files below the data folder; the tests add .dat and .project to it.
const std::string kBase = "BasicData/DataBase";

class DatabaseLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    // Files are looked up under Data/ in the game folder, which is why every write starts with
    // that prefix.
    SetDataFolderName("Data/");
    gTextEncoding = 1;
    gMessageLanguage = 0;
  }

  // Types chosen for their edge cases: a mix of kinds including 5 with a multibyte text, one with
  // no items or rows, and one whose tag of -7 survives only in the full tag form.
  static std::vector<DbTestType> SampleTypes() {
    DbTestType mixed = MakeDbTestType("Mixed", {1000, 2000, 1001, 5, 2001}, 3);
    mixed.data.nameSource = 1;
    mixed.data.SetText(1, 1, "日本語テキスト");
    DbTestType empty = MakeDbTestType("Empty", {}, 0);
    DbTestType numbers = MakeDbTestType("Numbers", {1000, 1001}, 2);
    numbers.data.recordTag = -7;
    numbers.data.nameSource = 20001;
    return {mixed, empty, numbers};
  }

  TempFolder folder_;
  MessageBoxCatcher boxes_;
};

TEST_F(DatabaseLoadTest, LoadsEveryFileFormAndTagForm) {
  const std::vector<DbTestType> types = SampleTypes();
  struct TagCase {
    DbRecordTagForm form;
    int32_t expectedTag;
    bool sourceKept;
  };
  // None and MinusOne give fixed tags and drop the name source; Full keeps the source, and keeps
  // the tag only when it is -2 or lower.
  const TagCase tagCases[] = {
      {DbRecordTagForm::None, -2, false},  // a record without a tag keeps what a new record holds
      {DbRecordTagForm::MinusOne, -1, false},
      {DbRecordTagForm::Full, 0, true},
  };
  // Each file encoding and scrambling form, with each tag form and each of the three accepted
  // version bytes.
  for (const DataFileForm& file : AllDataFileForms()) {
    for (const TagCase& tagCase : tagCases) {
      for (uint8_t version : {0xc0, 0xc1, 0xc2}) {
        SCOPED_TRACE(testing::Message() << "utf8 " << file.utf8 << " scrambled " << file.scrambled << " tag "
                                        << static_cast<int>(tagCase.form) << " version " << int{version});
        DatabaseDatForm form;
        form.file = file;
        form.version = version;
        // The end byte stays at 0xc2 while the version varies, since the end byte need not match
        // the version.
        form.endByte = 0xc2;
        form.tagForms.assign(types.size(), tagCase.form);
        WriteDatabaseFiles(folder_, kBase, types, form);
        Database db;
        // A load returns 1 on success and leaves the file's version byte in gDbFormatVersion.
        ASSERT_EQ(db.Load(kBase), 1);
        EXPECT_EQ(gDbFormatVersion, version);
        ASSERT_EQ(db.typeData.size(), 3u);
        ASSERT_EQ(db.types.size(), 3u);
        for (size_t t = 0; t < types.size(); ++t) {
          const DbTypeData& got = db.typeData[t];
          const DbTypeData& want = types[t].data;
          EXPECT_EQ(got.itemKinds, want.itemKinds);
          ASSERT_EQ(got.RowCount(), want.RowCount());
          for (size_t d = 0; d < static_cast<size_t>(want.RowCount()); ++d) {
            EXPECT_EQ(got.Row(d).numbers, want.Row(d).numbers);
            EXPECT_EQ(got.Row(d).strings, want.Row(d).strings);
          }
          // Worked case for Full: Numbers keeps its -7, while Mixed and Empty hold -2; for the
          // other forms the fixed tag applies.
          int32_t tag = tagCase.expectedTag != 0 ? tagCase.expectedTag : (want.recordTag <= -2 ? want.recordTag : -2);
          EXPECT_EQ(got.recordTag, tag);
          EXPECT_EQ(got.nameSource, tagCase.sourceKept ? want.nameSource : 0);
          const DbType& def = db.types[t];
          EXPECT_EQ(def.name, types[t].definition.name);
          EXPECT_EQ(def.memo, types[t].definition.memo);
          EXPECT_EQ(def.dataNames, types[t].definition.dataNames);
          EXPECT_EQ(def.itemNames, types[t].definition.itemNames);
          // The per-item lists are sized to the item names even when the short form wrote none of
          // them.
          size_t items = def.itemNames.size();
          ASSERT_EQ(def.itemDefaults.size(), items);
          ASSERT_EQ(def.itemTexts.size(), items);
          if (version == 0xc0) {
            // The short form stops after the memo: every per-item entry stays empty.
            EXPECT_EQ(def.itemDefaults, std::vector<int32_t>(items, 0));
            EXPECT_EQ(def.settingBytes, std::vector<uint8_t>(100, 0));
          } else {
            EXPECT_EQ(def.itemDefaults, types[t].definition.itemDefaults);
            EXPECT_EQ(def.itemTexts, types[t].definition.itemTexts);
            EXPECT_EQ(def.itemStringLists, types[t].definition.itemStringLists);
            EXPECT_EQ(def.itemIntLists, types[t].definition.itemIntLists);
            EXPECT_EQ(def.settingBytes, types[t].definition.settingBytes);
          }
        }
        // A good load shows no message box.
        EXPECT_TRUE(boxes_.Take().empty());
      }
    }
  }
}

TEST_F(DatabaseLoadTest, NoTypesStillReadsTheProject) {
  DbTestType lone = MakeDbTestType("Lone", {1000}, 1);
  // A .dat with no records gives an empty typeData, yet the project's type is still read, so the
  // two lists can differ in length.
  folder_.Write("Data/" + kBase + ".dat", BuildDatabaseDat({}));
  folder_.Write("Data/" + kBase + ".project", BuildDatabaseProject({lone.definition}));
  Database db;
  ASSERT_EQ(db.Load(kBase), 1);
  EXPECT_TRUE(db.typeData.empty());
  ASSERT_EQ(db.types.size(), 1u);
  EXPECT_EQ(db.types[0].name, "Lone");
}

TEST_F(DatabaseLoadTest, VersionAndEndBytes) {
  struct Case {
    uint8_t version;
    uint8_t endByte;
    int32_t result;
    bool message;
    bool replaced;  // the Database holds the file's types afterwards
  };
  // Versions 0xbf and 0xc3 fail silently before any record is read; a bad end byte fails with the
  // message after the records were read.
  const Case cases[] = {
      {0xc1, 0xc0, 1, false, true},  // the end byte need not equal the version byte
      {0xbf, 0xc1, 0, false, false}, {0xc3, 0xc1, 0, false, false},
      {0xc1, 0xc3, 0, true, true},  // the records read so far stay
      {0xc1, 0x00, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.version} << " " << int{c.endByte});
    DatabaseDatForm form;
    form.version = c.version;
    form.endByte = c.endByte;
    WriteDatabaseFiles(folder_, kBase, SampleTypes(), form);
    Database db;
    // A stale record shows whether Load replaced the list: it is still there only when the version
    // was rejected.
    db.typeData.resize(1);  // what the Database held before
    EXPECT_EQ(db.Load(kBase), c.result);
    EXPECT_EQ(db.typeData.size(), c.replaced ? 3u : 1u);
    const auto boxes = boxes_.Take();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "MsgBox");
      EXPECT_EQ(boxes[0].text,
                "データベースファイル\n" + kBase + "が\n破損しているか、バージョンが古い可能性があります。");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(DatabaseLoadTest, MissingFilesEndTheProgram) {
  for (const std::string& missing : {std::string(".dat"), std::string(".project")}) {
    SCOPED_TRACE(missing);
    // A fresh game folder for each case, so a file written by an earlier case can't be found.
    TempFolder game;
    SetGameFolder(game.Utf8());
    DbTestType lone = MakeDbTestType("Lone", {1000}, 1);
    if (missing != ".dat") game.Write("Data/" + kBase + ".dat", BuildDatabaseDat({lone.data}));
    Database db;
    // Load must not return: it shows the read-error box and throws ProgramEnd with exit code 1.
    try {
      db.Load(kBase);
      FAIL() << "the load returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 1);
    }
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "読み込みエラー");
    EXPECT_NE(boxes[0].text.find("Data/" + kBase + missing), std::string::npos) << boxes[0].text;
  }
}

TEST_F(DatabaseLoadTest, DamagedFilesFailWithTheMessageAndNeverOverreach) {
  DatabaseDatForm form;
  const std::vector<DbTestType> types = SampleTypes();
  std::vector<DbTypeData> data;
  std::vector<DbType> defs;
  SplitDbTestTypes(types, data, defs);
  const std::vector<uint8_t> goodDat = BuildDatabaseDat(data, form);
  const std::vector<uint8_t> goodProject = BuildDatabaseProject(defs);

  std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> damaged;
  // Cuts at fixed early offsets, halfway and one byte short of the end.
  for (size_t cut : {size_t{5}, size_t{12}, size_t{20}, goodDat.size() / 2, goodDat.size() - 1}) {
    damaged.push_back(
        {std::vector<uint8_t>(goodDat.begin(), goodDat.begin() + static_cast<std::ptrdiff_t>(cut)), goodProject});
  }
  for (size_t cut : {size_t{2}, size_t{9}, goodProject.size() / 2, goodProject.size() - 1}) {
    damaged.push_back(
        {goodDat, std::vector<uint8_t>(goodProject.begin(), goodProject.begin() + static_cast<std::ptrdiff_t>(cut))});
  }
  // Counts no file could meet: the type count, the first record's item count
  // and its row count.
  for (size_t offset : {size_t{11}, size_t{23}}) {
    std::vector<uint8_t> bytes = goodDat;
    // Writing 0x7F into a count's last byte makes it far larger than anything the file can hold.
    bytes[offset + 3] = 0x7F;
    damaged.push_back({bytes, goodProject});
  }
  std::vector<uint8_t> hugeTypes = goodProject;
  hugeTypes[3] = 0x7F;
  damaged.push_back({goodDat, hugeTypes});
  // A row count of two billion rows without cells.
  DataFileWriter body(true);
  body.Byte(0xc1).Int32(1).Int32(0).Int32(0x7FFFFFFF).Byte(0xc1);
  damaged.push_back({WrapDataFile(DataFileKind::Standard, body, DataFileForm{}), goodProject});

  // Every damaged pair must give 0 and exactly one box that names the base path.
  for (size_t k = 0; k < damaged.size(); ++k) {
    SCOPED_TRACE(k);
    folder_.Write("Data/" + kBase + ".dat", damaged[k].first);
    folder_.Write("Data/" + kBase + ".project", damaged[k].second);
    Database db;
    EXPECT_EQ(db.Load(kBase), 0);
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kBase), std::string::npos);
  }
}

// A file cut anywhere in the rows keeps every row read whole and the row it
// was cut in: the cells read before the cut hold their values, the others are
// zero or empty (never what the memory held before).
TEST_F(DatabaseLoadTest, RowsCutShortKeepTheCellsReadBeforeTheCut) {
  constexpr int32_t kRows = 6;
  DbTestType type = MakeDbTestType("Cut", {1000, 2000, 1001, 2001}, kRows);
  for (size_t d = 0; d < kRows; ++d) {
    type.data.Numbers(d)[0] = static_cast<int32_t>(d) + 11;
    type.data.Numbers(d)[1] = -static_cast<int32_t>(d) - 1;
  }
  type.data.SetText(1, 0, "日本語テキスト");
  const DbTypeData& want = type.data;
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "code page");
    DatabaseDatForm form;
    form.file.utf8 = utf8;
    const std::vector<uint8_t> dat = BuildDatabaseDat({want}, form);
    folder_.Write("Data/" + kBase + ".project", BuildDatabaseProject({type.definition}, true, utf8));
    std::vector<int32_t> progressSeen;
    // From just after the version byte (a file without one fails silently).
    for (size_t cut = 11; cut < dat.size(); ++cut) {
      SCOPED_TRACE(cut);
      folder_.Write("Data/" + kBase + ".dat",
                    std::vector<uint8_t>(dat.begin(), dat.begin() + static_cast<std::ptrdiff_t>(cut)));
      Database db;
      ASSERT_EQ(db.Load(kBase), 0);
      ASSERT_EQ(boxes_.Take().size(), 1u);
      // A cut before the first record leaves no type to check.
      if (db.typeData.empty()) continue;
      const DbTypeData& got = db.typeData[0];
      // Cut before the rows, or too short for the row count: no row read.
      if (got.NumberCount() != 2 || got.TextCount() != 2) continue;
      ASSERT_GE(got.RowCount(), 1);
      ASSERT_LE(got.RowCount(), kRows);
      const size_t last = static_cast<size_t>(got.RowCount()) - 1;
      // Every row before the last one must be whole.
      for (size_t d = 0; d < last; ++d) EXPECT_EQ(got.Row(d), want.Row(d)) << d;
      const DbDataRow partial = got.Row(last);
      const DbDataRow whole = want.Row(last);
      // A row's numbers are read before its texts, so if the numbers differ the cut came first:
      // they must be zero and no text may have been read.
      const bool numbersRead = partial.numbers == whole.numbers;
      if (!numbersRead) {
        EXPECT_EQ(partial.numbers, std::vector<int32_t>(2, 0));
      }
      int32_t textsRead = 0;
      while (textsRead < 2 && partial.strings[textsRead] == whole.strings[textsRead]) ++textsRead;
      for (int32_t k = textsRead; k < 2; ++k) EXPECT_EQ(partial.strings[k], "") << k;
      if (!numbersRead) {
        EXPECT_EQ(textsRead, 0);
      }
      // Three stages per row: the numbers, the first text, the second text. Example: last row 2
      // with its numbers and one text read gives 2*3+1+1=8; the whole file of 6 rows gives 18.
      const int32_t progress = static_cast<int32_t>(last) * 3 + (numbersRead ? 1 : 0) + textsRead;
      if (!progressSeen.empty()) {
        EXPECT_GE(progress, progressSeen.back());
      }
      // Records each distinct progress value once, so the checks below see every stage with no
      // repeats.
      if (progressSeen.empty() || progress != progressSeen.back()) progressSeen.push_back(progress);
    }
    // Every stage of the later rows was met, up to all of them read (the end
    // byte cut); the first rows only fail the row count's bound.
    ASSERT_GE(progressSeen.size(), 7u);
    EXPECT_EQ(progressSeen.back(), kRows * 3);
    // Neighbouring entries differ by exactly one: no stage is skipped as the cut moves forward.
    for (size_t k = 1; k < progressSeen.size(); ++k) EXPECT_EQ(progressSeen[k], progressSeen[k - 1] + 1);
  }
}

TEST_F(DatabaseLoadTest, TextFieldsOfEveryLength) {
  struct Case {
    const char* name;
    int32_t length;
    std::string bytes;
    std::string text;  // the text the cell holds
    int32_t result;
  };
  // The cell keeps the bytes up to the first NUL; a negative length or one past the end fails the
  // load, but the record stays with an empty text.
  const Case cases[] = {
      {"empty field", 0, "", "", 1},
      {"only the NUL", 1, std::string("\0", 1), "", 1},
      {"NUL inside", 5, std::string("ab\0cd", 5), "ab", 1},
      {"no NUL at the end", 3, "abc", "abc", 1},
      {"long, NUL inside", 40, std::string(20, 'x') + std::string(20, '\0'), std::string(20, 'x'), 1},
      {"negative length", -1, "", "", 0},
      {"past the end", 1000, "abc", "", 0},
  };
  folder_.Write("Data/" + kBase + ".project", BuildDatabaseProject({MakeDbTestType("T", {1000, 2000}, 2).definition}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows of a number and a text; the second row's text is the case.
    DataFileWriter body(true);
    // Two items of kinds 1000 and 2000 and two rows follow the leading ints; each row is a number
    // followed by a length-prefixed text.
    body.Byte(0xc1).Int32(1).Int32(-2).Int32(0).Int32(2).Int32(1000).Int32(2000).Int32(2);
    body.Int32(5).String("first");
    body.Int32(6).Int32(c.length).Bytes(c.bytes);
    body.Byte(0xc1);
    folder_.Write("Data/" + kBase + ".dat", WrapDataFile(DataFileKind::Standard, body, DataFileForm{}));
    Database db;
    EXPECT_EQ(db.Load(kBase), c.result);
    // Only a failed load shows a box.
    EXPECT_EQ(boxes_.Take().size(), c.result == 1 ? 0u : 1u);
    ASSERT_EQ(db.typeData.size(), 1u);
    const DbTypeData& got = db.typeData[0];
    ASSERT_EQ(got.RowCount(), 2);
    EXPECT_EQ(got.Row(0), (DbDataRow{{5}, {"first"}}));
    EXPECT_EQ(got.Row(1), (DbDataRow{{6}, {c.text}}));
  }
}

TEST_F(DatabaseLoadTest, ProjectCountsPastTheItemsAreReadAndDropped) {
  DbTestType type = MakeDbTestType("Wide", {1000, 2000}, 1);
  DbType& def = type.definition;
  // 130 setting bytes are written but only 100 are kept.
  def.settingBytes.assign(130, 4);
  def.itemTexts.push_back("extra");
  def.itemStringLists.push_back({"x"});
  def.itemIntLists.push_back({9});
  // Four defaults for two items: only the first two stay, and the rest must still be read past.
  def.itemDefaults = {11, 22, 33, 44};
  // A second type after the wide one shows that the extra entries were read past and did not spill
  // into the next type.
  WriteDatabaseFiles(folder_, kBase, {type, MakeDbTestType("After", {1000}, 1)});
  Database db;
  ASSERT_EQ(db.Load(kBase), 1);
  ASSERT_EQ(db.types.size(), 2u);
  EXPECT_EQ(db.types[0].settingBytes, std::vector<uint8_t>(100, 4));
  EXPECT_EQ(db.types[0].itemDefaults, (std::vector<int32_t>{11, 22}));
  EXPECT_EQ(db.types[0].itemTexts.size(), 2u);
  EXPECT_EQ(db.types[0].itemIntLists.size(), 2u);
  EXPECT_EQ(db.types[1].name, "After");  // the reader stayed in step
}

TEST(DatabaseRecords, NewRecordsHoldTheirDefaults) {
  // Constructing a Database resets the format version to 0xc1 and the save direction to 0, so both
  // are seeded with other values first.
  gDbFormatVersion = 0;
  gDbSaveDirection = 1;
  Database db;
  EXPECT_EQ(gDbFormatVersion, 0xc1);
  EXPECT_EQ(gDbSaveDirection, 0);
  EXPECT_EQ(db.kind, 1);
  EXPECT_EQ(db.systemDb, nullptr);
  // A new record holds one text item and one row whose text is empty.
  const DbTypeData data;
  EXPECT_EQ(data.itemKinds, std::vector<int32_t>{2000});
  ASSERT_EQ(data.RowCount(), 1);
  EXPECT_TRUE(data.Row(0).numbers.empty());
  EXPECT_EQ(data.Row(0).strings, std::vector<std::string>{""});
  EXPECT_EQ(data.recordTag, -2);
  EXPECT_EQ(data.nameSource, 0);
  const DbType def;
  EXPECT_EQ(def.dataNames.size(), 1u);
  EXPECT_EQ(def.itemNames.size(), 1u);
  EXPECT_EQ(def.settingBytes, std::vector<uint8_t>(100, 0));
  EXPECT_EQ(def.itemDefaults, std::vector<int32_t>{0});
}

}  // namespace
