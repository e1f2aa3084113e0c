#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/files/game_paths.h"
#include "data/files/save_buffer.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "support/temp_folder.h"
#include "support/writers/data_file_writer.h"
#include "support/writers/database_writer.h"

namespace {

const std::string kVariableBase = "BasicData/CDataBase";

// The variable-Database section as the save writer writes it.
std::vector<uint8_t> WriteSection(Database& db) {
  auto write = [&] {
    SaveWriteByte(SaveDatabaseTag);
    SaveWriteInt32(static_cast<int32_t>(db.typeData.size()));
    gDbSaveDirection = 1;
    for (DbTypeData& type : db.typeData) type.Write();
    gDbSaveDirection = 0;
  };
  SaveBeginMeasuringPass();
  write();
  int32_t size = gSavePos;
  SaveBeginWritingPass(size);
  write();
  std::vector<uint8_t> bytes(gSaveBuffer.begin(), gSaveBuffer.begin() + size);
  SaveReleaseBuffer();
  return bytes;
}

class DatabaseSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
    gMessageLanguage = 0;
    gTextEncoding = 1;
    gSaveTextUtf8 = 1;
    gSaveVersion = SaveFormatVersion;
  }
  void TearDown() override {
    SaveReleaseBuffer();
    gVariableDatabase = Database();
    gVariableDbItemClasses.clear();
    gVariableDbItemDefaults.clear();
    gVariableDbInitialRowCounts.clear();
  }

  // Writes the game's variable Database and loads it as start-up does, so
  // that the layout lists describe it.
  void InstallGame(const std::vector<DbTestType>& types) {
    WriteDatabaseFiles(folder_, "BasicData/SysDataBase", {});
    WriteDatabaseFiles(folder_, "BasicData/DataBase", {});
    WriteDatabaseFiles(folder_, kVariableBase, types);
    LoadDatabases(false);
  }

  bool Restore(Database& into, std::vector<uint8_t> bytes) {
    SaveBeginReading(std::move(bytes), 0);
    return into.LoadFromSave();
  }

  TempFolder folder_;
};

TEST_F(DatabaseSaveTest, WritesTheRecordByteForByte) {
  Database db;
  db.typeData.resize(1);
  DbTypeData& type = db.typeData[0];
  type.recordTag = -1;
  type.nameSource = 30002;
  type.itemKinds = {1000, 1001, 2000};
  // Rows with fewer number cells and more text cells than the kinds say:
  // each row is padded and cut to the kinds.
  type.AssignRows(2, 1, 2);
  type.SetRow(0, DbDataRow{{5}, {"a", "cut"}});
  type.SetRow(1, DbDataRow{{7}, {"", "cut"}});
  DataFileWriter want(true);
  want.Byte(SaveDatabaseTag).Int32(1).Int32(-2).Int32(30002).Int32(3).Int32(1000).Int32(1001).Int32(2000).Int32(2);
  want.Int32(5).Int32(0).Int32(2).Bytes(std::string("a\0", 2));
  want.Int32(7).Int32(0).Int32(1).Byte(0);
  EXPECT_EQ(WriteSection(db), want.bytes());
  EXPECT_EQ(type.recordTag, -2);
}

TEST_F(DatabaseSaveTest, RestoresTheSavedRowsWithTheCurrentDefinitions) {
  DbTestType game = MakeDbTestType("Game", {1000, 2000, 1001}, 3);
  InstallGame({game});
  Database saved = gVariableDatabase;
  saved.SetNumber(0, 1, 0, -99);
  saved.SetString(0, 2, 1, "saved text");
  saved.SetDataCount(0, 6);
  saved.types[0].name = "not from the save";
  std::vector<uint8_t> bytes = WriteSection(saved);
  bytes.push_back(0x19);  // what follows the section stays unread

  Database restored;
  ASSERT_TRUE(Restore(restored, bytes));
  EXPECT_EQ(gSavePos, static_cast<int32_t>(bytes.size()) - 1);
  EXPECT_EQ(gSaveReadOverflow, 0);
  EXPECT_EQ(gDbSaveDirection, 0);
  ASSERT_EQ(restored.typeData.size(), 1u);
  EXPECT_EQ(restored.GetDataCount(0), 6);
  EXPECT_EQ(restored.GetNumber(0, 1, 0), -99);
  EXPECT_EQ(restored.GetString(0, 2, 1), "saved text");
  EXPECT_EQ(restored.GetNumber(0, 5, 2), 21);
  EXPECT_EQ(restored.types[0].name, "Game");
}

TEST_F(DatabaseSaveTest, BringsAnOlderSaveUpToTheCurrentLayout) {
  // When the player saved, type 0 had three items (number, string, number).
  DbTestType old = MakeDbTestType("Grown", {1000, 2000, 1001}, 2);
  // The game now has two more items on type 0 and a second type.
  DbTestType grown = MakeDbTestType("Grown", {1000, 2000, 1001, 2001, 1002}, 2);
  DbTestType added = MakeDbTestType("Added", {1000, 2000}, 4);
  InstallGame({grown, added});
  Database saved;
  SplitDbTestTypes({old}, saved.typeData, saved.types);

  Database restored;
  ASSERT_TRUE(Restore(restored, WriteSection(saved)));
  ASSERT_EQ(restored.typeData.size(), 2u);
  const DbTypeData& type0 = restored.typeData[0];
  EXPECT_EQ(type0.itemKinds, (std::vector<int32_t>{1000, 2000, 1001, 2001, 1002}));
  for (int32_t d = 0; d < 2; ++d) {
    EXPECT_EQ(type0.Row(d).numbers, (std::vector<int32_t>{d * 100, d * 100 + 2, 35})) << d;
    EXPECT_EQ(type0.Row(d).strings, (std::vector<std::string>{"r" + std::to_string(d) + "i1", ""})) << d;
  }
  // The type the save lacks: one row, one cell per item of the current layout.
  const DbTypeData& type1 = restored.typeData[1];
  EXPECT_EQ(type1.itemKinds, (std::vector<int32_t>{1000, 2000}));
  ASSERT_EQ(type1.RowCount(), 1);
  EXPECT_EQ(type1.Row(0).numbers, std::vector<int32_t>{7});
  EXPECT_EQ(type1.Row(0).strings, std::vector<std::string>{""});
  EXPECT_EQ(restored.types[1].dataNames.size(), 1u);
}

TEST_F(DatabaseSaveTest, ExtendTypeItemsRebuildsEveryRow) {
  Database db;
  SplitDbTestTypes({MakeDbTestType("T", {1000, 2000}, 2)}, db.typeData, db.types);
  db.typeData[0].Reshape(0, 1);  // rows short of their number cells
  // Item 1 turns from a string item into a number item; classes are shorter
  // than the new count and the defaults shorter still.
  db.ExtendTypeItems(0, {1, 1, 2, 2}, 6, {40, 41, 42});
  EXPECT_EQ(db.typeData[0].itemKinds, (std::vector<int32_t>{1000, 1001, 2000, 2001, 0, 0}));
  EXPECT_EQ(db.typeData[0].Row(0).numbers, (std::vector<int32_t>{40, 41}));
  EXPECT_EQ(db.typeData[0].Row(0).strings, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(db.typeData[0].Row(1).numbers, (std::vector<int32_t>{40, 41}));
  EXPECT_EQ(db.types[0].itemNames.size(), 6u);
  EXPECT_EQ(db.types[0].itemDefaults.size(), 6u);
  db.ExtendTypeItems(3, {1}, 1, {});  // no such type: nothing
}

TEST_F(DatabaseSaveTest, ASaveWithoutTypesStaysEmpty) {
  InstallGame({MakeDbTestType("Game", {1000}, 2)});
  Database empty;
  Database restored;
  ASSERT_TRUE(Restore(restored, WriteSection(empty)));
  EXPECT_TRUE(restored.typeData.empty());
  EXPECT_EQ(restored.types.size(), 1u);
}

TEST_F(DatabaseSaveTest, ReadsEveryTagFormAndCodePageTexts) {
  InstallGame({MakeDbTestType("Game", {1000, 2000}, 1)});
  for (DbRecordTagForm form : {DbRecordTagForm::None, DbRecordTagForm::MinusOne, DbRecordTagForm::Full}) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(form) << " utf8 " << utf8);
      DbTypeData data = MakeDbTestType("Game", {1000, 2000}, 2).data;
      data.nameSource = 1;
      data.SetText(1, 0, "日本\x01\x03\x05\x07語");
      DataFileWriter out(utf8, 1);
      out.Byte(SaveDatabaseTag).Int32(1);
      WriteDbTypeDataRecord(out, data, form);
      gSaveTextUtf8 = utf8 ? 1 : 0;
      Database restored;
      ASSERT_TRUE(Restore(restored, out.bytes()));
      EXPECT_EQ(gSaveReadOverflow, 0);
      ASSERT_EQ(restored.GetDataCount(0), 2);
      EXPECT_EQ(restored.GetString(0, 1, 1), "日本\x01\x03\x05\x07語");
      EXPECT_EQ(restored.typeData[0].nameSource, form == DbRecordTagForm::Full ? 1 : 0);
      EXPECT_EQ(restored.typeData[0].recordTag, form == DbRecordTagForm::MinusOne ? -1 : -2);
    }
  }
}

TEST_F(DatabaseSaveTest, ATruncatedSectionSetsTheOverflowAndNeverOverreaches) {
  DbTestType game = MakeDbTestType("Game", {1000, 2000, 1001}, 4);
  InstallGame({game, MakeDbTestType("Other", {2000}, 2)});
  Database saved = gVariableDatabase;
  const std::vector<uint8_t> good = WriteSection(saved);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    Database restored;
    bool result =
        Restore(restored, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(result, cut >= 5 + 4 * 2);  // a type count the bytes cannot meet fails at once
    EXPECT_EQ(gSaveReadOverflow, 1);
    EXPECT_EQ(gDbSaveDirection, 0);
  }
  // Counts the bytes cannot meet: the type count, an item count, a row count.
  for (size_t offset : {size_t{1}, size_t{13}, size_t{29}}) {
    SCOPED_TRACE(offset);
    std::vector<uint8_t> bytes = good;
    bytes[offset + 3] = 0x40;
    Database restored;
    Restore(restored, bytes);
    EXPECT_EQ(gSaveReadOverflow, 1);
  }
}

}  // namespace
