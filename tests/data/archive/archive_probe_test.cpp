// The archive probe and the key stores.
#include "data/archive/archive_probe.h"

#include <gtest/gtest.h>

#include "data/archive/archive_format.h"
#include "data/files/game_paths.h"
#include "support/temp_folder.h"
#include "support/writers/archive_writer.h"
#include "support/writers/key_store_writer.h"

namespace {

// Each test gets an empty temporary folder as the game folder, with "Data/" as the data folder
// name, so the probe and key lookups see only the files that test writes.
class ArchiveProbeTest : public ::testing::Test {
 protected:
  // The two globals are saved before they are changed; saving them afterwards would record the
  // test's own values and leave them set for later tests.
  void SetUp() override {
    savedGameFolder_ = gGameFolder;
    savedDataFolderName_ = gDataFolderName;
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
  }
  void TearDown() override {
    SetGameFolder(savedGameFolder_);
    SetDataFolderName(savedDataFolderName_);
  }
  // The folder's UTF-8 path and the relative part are joined as they are, with no separator added
  // between them.
  std::string Path(std::string_view relative) const { return folder_.Utf8() + std::string(relative); }

  TempFolder folder_;
  std::string savedGameFolder_;
  std::string savedDataFolderName_;
};

// Only the magic, version and flags are set. The kind goes in the high 16 bits of flags, as in the
// format test, where flags 0x012C0003 gives Kind() 300.
std::vector<uint8_t> HeaderOnly(uint16_t version, uint32_t kind) {
  std::vector<uint8_t> bytes(kArchiveHeaderSize);
  ArchiveHeader header;
  header.magic = kArchiveMagic;
  header.version = version;
  header.flags = kind << 16;
  WriteArchiveHeader(header, bytes.data());
  return bytes;
}

// There is no file at first, so the result is kProbeMissing. Once a "Data" folder exists beside
// the missing archive, the result is kProbeFolderInstead.
TEST_F(ArchiveProbeTest, ProbeResults) {
  EXPECT_EQ(ProbeArchiveFile(Path("Data.varn")), kProbeMissing);
  folder_.Write("Data/x.txt", "x");
  EXPECT_EQ(ProbeArchiveFile(Path("Data.varn")), kProbeFolderInstead);
  EXPECT_EQ(ProbeArchiveFile(Path("data.VARN")), kProbeFolderInstead) << "letter case is ignored";

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t expected;
  };
  // A 4-byte file holding only "DX" and version 8 still probes as kind 0, so a short header is not
  // refused here. Kind 301 is the example of a kind with no result of its own.
  const Case cases[] = {
      {"not DX", {'P', 'K', 3, 4, 0, 0}, kProbeNotArchive}, {"empty", {}, kProbeNotArchive},
      {"version 7", HeaderOnly(7, 0), kProbeOtherVersion},  {"kind 0", HeaderOnly(8, 0), kProbeKind0},
      {"kind 300", HeaderOnly(8, 300), kProbeKind300},      {"kind 314", HeaderOnly(8, 314), kProbeKind314},
      {"kind 301", HeaderOnly(8, 301), kProbeOtherKind},    {"short header", {'D', 'X', 8, 0}, kProbeKind0},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so no earlier case's bytes remain.
    folder_.Write("Probe.varn", c.bytes);
    EXPECT_EQ(ProbeArchiveFile(Path("Probe.varn")), c.expected) << c.what;
  }
  folder_.Write("Real.varn", ArchiveWriter().Build());
  EXPECT_EQ(ProbeArchiveFile(Path("Real.varn")), kProbeKind0);
}

TEST_F(ArchiveProbeTest, KeyStoreInTheProgramFolder) {
  std::string extension = ".varn";
  EXPECT_EQ(ReadKeyFileString(-1, &extension), "") << "no candidate at all";
  EXPECT_EQ(extension, ".varn");

  // Game.varn and Game.data are real archives and are skipped; Game.pak is the store.
  folder_.Write("Game.varn", ArchiveWriter().Build());
  folder_.Write("game.data", ArchiveWriter().Build());
  // Besides the text, the last argument is the extension index: 2 reports ".pak" here, 7 reports
  // ".resource" below and 0 reports ".varn" in DataFolderStoreAndGameFile.
  folder_.Write("Game.pak", WriteKeyStore(kKeyStoreLayout, "the key string", 77, 2));
  folder_.Write("List.varn", WriteKeyStore(kKeyStoreLayout, "a later candidate", 5, 1));
  // Game.pak is returned, not List.varn, although both hold a valid store.
  EXPECT_EQ(ReadKeyFileString(-1, &extension), "the key string");
  EXPECT_EQ(extension, ".pak");
  EXPECT_EQ(ReadKeyFileString(1, &extension), "") << "modes other than 0 and -1";
  EXPECT_EQ(ReadKeyFileString(0, &extension), "") << "the data folder holds none";

  // Every length round-trips, up to 127 bytes.
  for (size_t length : {1u, 2u, 3u, 50u, 127u}) {
    std::string text(length, '\0');
    // The characters cycle through 90 values from '!', so longer texts wrap: index 95 gives '!' +
    // 5.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('!' + i % 90);
    folder_.Write("Game.pak", WriteKeyStore(kKeyStoreLayout, text, static_cast<uint8_t>(length), 7));
    EXPECT_EQ(ReadKeyFileString(-1, &extension), text);
    EXPECT_EQ(extension, ".resource");
  }
}

// Each store is a valid one with a single field broken. Reading must return an empty string and
// leave the caller's extension as it was.
TEST_F(ArchiveProbeTest, InvalidStores) {
  std::vector<uint8_t> good = WriteKeyStore(kKeyStoreLayout, "key", 9, 3);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto closing = good;
  // XOR with 1 flips the lowest bit, so the closing byte no longer has its expected value.
  closing[static_cast<size_t>(kKeyStoreLayout.closingAt)] ^= 1;
  cases.push_back({"closing byte", closing});
  auto longLength = good;
  longLength[static_cast<size_t>(kKeyStoreLayout.lengthAt)] = 128;
  cases.push_back({"length above 127", longLength});
  auto index = good;
  index[static_cast<size_t>(kKeyStoreLayout.indexAt)] = 8;
  cases.push_back({"extension index above 7", index});
  // The store is cut to its first 100 bytes.
  cases.push_back({"short store", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
  cases.push_back({"empty store", {}});
  for (const Case& c : cases) {
    folder_.Write("Data2.bin", c.bytes);
    // This marker shows any write to the extension on a failed read.
    std::string extension = "unchanged";
    EXPECT_EQ(ReadKeyFileString(-1, &extension), "") << c.what;
    EXPECT_EQ(extension, "unchanged") << c.what;
  }
}

TEST_F(ArchiveProbeTest, DataFolderStoreAndGameFile) {
  // Mode 0 reads the store in the data folder. Its extension index 0 reports ".varn".
  folder_.Write("Data/BasicData2.resource", WriteKeyStore(kKeyStoreLayout, "in data", 3, 0));
  std::string extension;
  EXPECT_EQ(ReadKeyFileString(0, &extension), "in data");
  EXPECT_EQ(extension, ".varn");

  // Length 0 in mode 0: the string of "GameFile.data" in the program folder.
  folder_.Write("Data/BasicData2.resource", WriteKeyStore(kKeyStoreLayout, "", 3, 0));
  // GameFile.data does not exist yet, so an empty stored string gives an empty result.
  EXPECT_EQ(ReadKeyFileString(0, &extension), "");
  // The game file uses its own layout. ReadGameFileString gives its string for mode 0 and an empty
  // string for mode 1.
  folder_.Write("GameFile.data", WriteKeyStore(kGameFileStoreLayout, "from game file", 200));
  EXPECT_EQ(ReadGameFileString(0), "from game file");
  EXPECT_EQ(ReadGameFileString(1), "");
  EXPECT_EQ(ReadKeyFileString(0, &extension), "from game file");
  // Mode -1 with length 0 gives the empty string.
  folder_.Write("GameFile.varn", WriteKeyStore(kKeyStoreLayout, "", 3, 0));
  // Unlike mode 0, mode -1 does not turn to GameFile.data when the stored length is 0.
  EXPECT_EQ(ReadKeyFileString(-1, &extension), "");
}

}  // namespace
