// Fuzzes the database loaders: the first byte chooses the .dat, the .project,
// the variable Database's save section or a text import; the rest is the
// input. The other file each loader needs is a small valid one; the first
// byte's high bits also choose the size of the window files are read through.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/files/save_buffer.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "support/writers/database_writer.h"

namespace {

const std::string kBase = "BasicData/CDataBase";

std::vector<DbTestType> ValidTypes() {
  return {MakeDbTestType("A", {1000, 2000, 1001}, 3), MakeDbTestType("B", {2000}, 1)};
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("database_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "Data" / "BasicData");
    PlatformSelectBackend("headless");
    return path;
  }();
  return folder;
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::filesystem::path& folder = Folder();
  SetGameFolder(folder.string());
  SetDataFolderName("Data/");
  std::vector<DbTypeData> validData;
  std::vector<DbType> validDefs;
  SplitDbTestTypes(ValidTypes(), validData, validDefs);
  const std::filesystem::path dat = folder / "Data" / (kBase + ".dat");
  const std::filesystem::path project = folder / "Data" / (kBase + ".project");
  const uint8_t choice = data[0] % 4;
  try {
    switch (choice) {
      case 0:
      case 1: {
        WriteFile(choice == 0 ? dat : project, data + 1, size - 1);
        WriteFile(choice == 0 ? project : dat,
                  choice == 0 ? BuildDatabaseProject(validDefs) : BuildDatabaseDat(validData));
        // The files are read through a window of 1 to 8 bytes or the usual
        // one, so values split across its refills too.
        const size_t window = (data[0] >> 4) & 7;
        SetReadStreamChunkSize(data[0] & 0x80 ? window + 1 : 0);
        Database db;
        if (db.Load(kBase) == 1) {
          gVariableDatabase = db;
          BuildDatabaseNameIndexes();
          for (int32_t t = 0; t < 3; ++t) {
            db.GetNumber(t, 0, 0);
            db.GetString(t, 1, 1);
            db.GetDataName(t, 0, 0);
          }
        }
        break;
      }
      case 2: {
        WriteFile(project, BuildDatabaseProject(validDefs));
        gVariableDbItemClasses = {{1, 2, 1, 2}, {2, 1}};
        gVariableDbItemDefaults = {{5, 0, 6, 0}, {0, 9}};
        gSaveTextUtf8 = data[0] & 0x10 ? 0 : 1;
        SaveBeginReading(std::vector<uint8_t>(data + 1, data + size), 0);
        Database db;
        if (db.LoadFromSave()) {
          // What was restored must write out again.
          SaveBeginMeasuringPass();
          for (DbTypeData& type : db.typeData) type.Write();
        }
        SaveReleaseBuffer();
        break;
      }
      default: {
        WriteFile(folder / "Import.csv", data + 1, size - 1);
        Database db;
        db.typeData = validData;
        db.types = validDefs;
        int32_t rows = db.ImportDataFile("Import.csv", 0, 0, 100, false);
        if (rows > 0 && rows <= 100) db.SetDataCount(0, rows);
        db.ImportDataFile("Import.csv", data[0] >> 6, 0, 100, true);
        db.ExportDataFile("Export.csv", 0, 0, db.GetDataCount(0));
        break;
      }
    }
  } catch (const ProgramEnd&) {
  }
  gDbSaveDirection = 0;
  SetReadStreamChunkSize(0);
  PlatformHeadlessClearMessageBoxes();
  return 0;
}
