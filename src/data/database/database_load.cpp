// The Database record itself and its loader from the .dat and .project files.
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/database/database_load_internal.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/files/save_values.h"
#include "platform/platform.h"

int32_t gDbFormatVersion = 0xc1;
int32_t gDbErrorFlag = 0;

Database gUserDatabase;
Database gVariableDatabase;
Database gSystemDatabase;

namespace {

uint64_t gNextLayoutGeneration = 1;

bool IsDbVersionByte(uint8_t value) { return value == 0xc0 || value == 0xc1 || value == 0xc2; }

// "Database file <base> is damaged or of an older version"; the caption is
// fixed, not looked up.
void ShowDamagedDatabase(const std::string& base) {
  std::string text = FormatText(
      GetMessageText("データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。"), {base});
  PlatformMessageBox(text, "MsgBox");
}

}  // namespace

uint64_t DbLayoutGeneration::Next() { return gNextLayoutGeneration++; }

Database::Database() {
  gDbFormatVersion = 0xc1;
  gDbSaveDirection = 0;
}

void EndForMissingDatabaseFile(const std::string& path) {
  std::string text = FormatText(
      GetMessageText(
          "データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください"),
      {path});
  std::string caption = GetMessageText("読み込みエラー");
  PlatformMessageBox(text, caption);
  PlatformEnd();
  EndProgram(1);
}

namespace {

// A file cut while it was being read fails as one that could not be read.
void EndIfReadFailed(const std::string& path) {
  if (!ReadStreamFailed()) return;
  ReleaseReadBuffer();
  EndForMissingDatabaseFile(path);
}

}  // namespace

bool ReadDatabaseProject(const std::string& path, std::vector<DbType>& types) {
  if (!OpenReadStream(path)) EndForMissingDatabaseFile(path);
  gReadOverrun = false;
  bool complete = true;
  int32_t count = 0;
  // Every definition takes at least its name's length field.
  if (!DbReadCount(count, 4)) {
    complete = false;
  } else {
    types.clear();
    types.resize(static_cast<size_t>(count));
    for (DbType& type : types) {
      if (!type.Read()) {
        complete = false;
        break;
      }
    }
  }
  EndIfReadFailed(path);
  ReleaseReadBuffer();
  return complete;
}

int32_t Database::Load(const std::string& base) {
  layoutGeneration.Bump();
  std::string path = gDataFolderName + base + ".dat";
  // Read through a window: the rows are copied into their cells as they
  // pass, so the file never sits in memory whole.
  if (!OpenReadStream(path)) EndForMissingDatabaseFile(path);
  gReadOverrun = false;
  gDbSaveDirection = 0;
  DataFileHeaderInfo header;
  gDbFormatVersion = 0xc0;
  if (!BeginDataFile(DataFileHeaderKind::Standard, 'M', header)) {
    EndIfReadFailed(path);
    ReleaseReadBuffer();
    ShowDamagedDatabase(base);
    return 0;
  }
  uint8_t version = ReadByte();
  if (gReadOverrun || !IsDbVersionByte(version)) {
    EndIfReadFailed(path);
    ReleaseReadBuffer();
    return 0;
  }
  gDbFormatVersion = version;

  // Each record takes at least its first int32.
  int32_t typeCount = 0;
  bool complete = DbReadCount(typeCount, 4);
  if (complete) {
    typeData.clear();
    typeData.resize(static_cast<size_t>(typeCount));
    for (DbTypeData& type : typeData) {
      if (!type.Read()) {
        complete = false;
        break;
      }
    }
  }
  uint8_t endByte = complete ? ReadByte() : 0;
  EndIfReadFailed(path);
  if (!complete || gReadOverrun || !IsDbVersionByte(endByte)) {
    ReleaseReadBuffer();
    ShowDamagedDatabase(base);
    return 0;
  }
  FinishDataFile(header, path);
  ReleaseReadBuffer();

  if (!ReadDatabaseProject(gDataFolderName + base + ".project", types)) {
    ShowDamagedDatabase(base);
    return 0;
  }
  return 1;
}
