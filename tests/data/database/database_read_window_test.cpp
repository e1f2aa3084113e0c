// Databases are read through a window onto the file that is refilled as the
// reads move on. Whatever the window's size, a load gives what one read of
// the whole file gives: values, texts and rows split across refills, files
// cut anywhere, and files cut while being read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/files/stream_functions.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "support/game_data_form.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"

namespace {

const std::string kBase = "BasicData/DataBase";

class DatabaseReadWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
    gTextEncoding = 1;
    gMessageLanguage = 0;
  }
  void TearDown() override {
    gMessageLanguage = savedLanguage_;
    SetReadStreamChunkSize(0);
    InstallStreamFunctions(savedStreams_);
  }

  // Texts of every length around the short-text road (16 bytes) and the
  // small windows, and one that converts from the code page.
  static DbTestType SampleType() {
    DbTestType type = MakeDbTestType("Window", {1000, 2000, 1001, 2001, 2002}, 4);
    const std::string texts[] = {"",
                                 "a",
                                 std::string(15, 'b'),
                                 std::string(16, 'c'),
                                 std::string(17, 'd'),
                                 std::string(40, 'e'),
                                 "日本語テキスト",
                                 std::string(300, 'f')};
    size_t next = 0;
    for (size_t d = 0; d < 4; ++d) {
      for (size_t k = 0; k < 3; ++k) type.data.SetText(d, k, texts[next++ % std::size(texts)]);
    }
    return type;
  }

  // The load's result, its message boxes and everything loaded, as text.
  std::string LoadAndDescribe() {
    std::ostringstream out;
    Database db;
    out << "result " << db.Load(kBase) << "\n";
    for (const auto& box : boxes_.Take()) out << "box " << box.caption << ": " << box.text << "\n";
    for (const DbTypeData& type : db.typeData) {
      out << "type " << type.recordTag << " " << type.nameSource << " kinds";
      for (int32_t kind : type.itemKinds) out << " " << kind;
      out << " shape " << type.NumberCount() << "+" << type.TextCount() << "\n";
      for (size_t d = 0; d < static_cast<size_t>(type.RowCount()); ++d) {
        const DbDataRow row = type.Row(d);
        for (int32_t number : row.numbers) out << number << " ";
        for (const std::string& text : row.strings) out << "[" << text << "]";
        out << "\n";
      }
    }
    for (const DbType& def : db.types) {
      out << "def " << def.name << " / " << def.memo << " / " << def.settingBytes.size();
      for (const std::string& name : def.itemNames) out << " i:" << name;
      for (const std::string& name : def.dataNames) out << " d:" << name;
      for (const std::string& text : def.itemTexts) out << " t:" << text;
      for (int32_t value : def.itemDefaults) out << " v:" << value;
      out << "\n";
    }
    return out.str();
  }

  TempFolder folder_;
  MessageBoxCatcher boxes_;
  StreamFunctions savedStreams_ = gStreamFunctions;
  int32_t savedLanguage_ = gMessageLanguage;
};

TEST_F(DatabaseReadWindowTest, EveryWindowSizeLoadsWhatOneReadLoads) {
  const DbTestType type = SampleType();
  const size_t windows[] = {1, 3, 16, 17};
  for (const DataFileForm& file : AllDataFileForms()) {
    SCOPED_TRACE(testing::Message() << "utf8 " << file.utf8 << " scrambled " << file.scrambled);
    DatabaseDatForm form;
    form.file = file;
    const std::vector<uint8_t> dat = BuildDatabaseDat({type.data}, form);
    const std::vector<uint8_t> project = BuildDatabaseProject({type.definition}, true, file.utf8);
    // The files whole and cut at every byte: the .dat with a whole .project,
    // then the .project with a whole .dat. A scrambled .dat is read whole
    // once its header is in: only cuts up to there tell its windows apart.
    for (int which = 0; which < 2; ++which) {
      const std::vector<uint8_t>& cutFile = which == 0 ? dat : project;
      std::vector<size_t> cuts;
      for (size_t cut = 0; cut <= std::min<size_t>(file.scrambled ? 24 : SIZE_MAX, cutFile.size()); ++cut)
        cuts.push_back(cut);
      if (cuts.back() != cutFile.size()) cuts.push_back(cutFile.size());
      for (size_t cut : cuts) {
        SCOPED_TRACE(testing::Message() << (which == 0 ? ".dat" : ".project") << " cut at " << cut);
        const std::vector<uint8_t> part(cutFile.begin(), cutFile.begin() + static_cast<std::ptrdiff_t>(cut));
        folder_.Write("Data/" + kBase + ".dat", which == 0 ? part : dat);
        folder_.Write("Data/" + kBase + ".project", which == 0 ? project : part);
        SetReadStreamChunkSize(0);
        const std::string whole = LoadAndDescribe();
        if (cut == cutFile.size()) {
          ASSERT_EQ(whole.rfind("result 1\n", 0), 0u) << whole;
        }
        for (size_t window : windows) {
          SetReadStreamChunkSize(window);
          ASSERT_EQ(LoadAndDescribe(), whole) << "window " << window;
        }
      }
    }
  }
}

// A stream whose reads stop after a number of bytes, as a file does that is
// cut while it is read (the tool saving during a test play's load).
size_t gBytesBeforeCut = 0;

size_t CutRead(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream) {
  const size_t wanted = blockSize * blockCount;
  const size_t allowed = std::min(wanted, gBytesBeforeCut);
  const size_t got = PlainStreamFunctions().Read(buffer, 1, allowed, stream);
  gBytesBeforeCut -= got;
  return blockSize == 0 ? 0 : got / blockSize;
}

TEST_F(DatabaseReadWindowTest, AFileCutWhileReadEndsTheProgramAsUnreadable) {
  const DbTestType type = SampleType();
  WriteDatabaseFiles(folder_, kBase, {type});
  const size_t datSize = BuildDatabaseDat({type.data}).size();
  StreamFunctions cutting = PlainStreamFunctions();
  cutting.Read = CutRead;
  InstallStreamFunctions(cutting);
  SetReadStreamChunkSize(32);
  // Cut in the .dat's header, in its rows, and in the .project.
  struct Case {
    size_t bytesRead;
    const char* file;
  };
  for (const Case& c :
       {Case{4, ".dat"}, Case{100, ".dat"}, Case{datSize - 1, ".dat"}, Case{datSize + 50, ".project"}}) {
    SCOPED_TRACE(c.bytesRead);
    gBytesBeforeCut = c.bytesRead;
    Database db;
    try {
      db.Load(kBase);
      FAIL() << "the load returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 1);
    }
    const auto boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "読み込みエラー");
    EXPECT_NE(boxes[0].text.find("Data/" + kBase + c.file), std::string::npos) << boxes[0].text;
  }
  // Given every byte, the same files load.
  gBytesBeforeCut = SIZE_MAX;
  Database db;
  EXPECT_EQ(db.Load(kBase), 1);
  EXPECT_EQ(db.typeData[0].Row(3), type.data.Row(3));
}

}  // namespace
