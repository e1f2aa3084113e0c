// The archive-aware stream set: a game folder served from its folder and
// from ".varn" archives, the mapping rules, pre-loading and the settings.
#include "data/archive/archive_file_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "data/archive/archive_entry.h"
#include "platform/platform.h"
#include "support/game_folder_guard.h"
#include "support/temp_folder.h"
#include "support/writers/archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ArchiveFileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    InstallStreamFunctions(ArchiveStreamFunctions());
  }
  // As start-up leaves the layer: extension "varn", no key string, archives first.
  static void Reset() {
    ResetArchiveLayer();
    SetArchiveExtension("varn");
  }
  void TearDown() override {
    ResetArchiveLayer();
    InstallPlainStreamFunctions();
  }

  std::string Path(std::string_view relative) const { return folder_.Utf8() + std::string(relative); }

  // The whole file through the data-file layer, as the loaders read it;
  // "<missing>" when it cannot be opened.
  std::string ReadFile(std::string_view relative) const {
    std::string path = Path(relative);
    int64_t size = DataFileSize(path);
    int32_t handle = DataFileOpen(path, 0);
    if (size < 0 || handle == 0) {
      if (handle != 0) PlatformCloseHandle(handle);
      return "<missing>";
    }
    std::string data(static_cast<size_t>(size), '\0');
    int64_t got = DataFileRead(data.data(), size, handle);
    char extra = 0;
    int64_t after = DataFileRead(&extra, 1, handle);
    PlatformCloseHandle(handle);
    if (got != size || after != 0) return "<short read>";
    return data;
  }

  // Names, kinds and sizes of a listing, sorted, without "." and "..".
  std::vector<std::string> List(std::string_view pattern) const {
    std::vector<std::string> names;
    FileInfoUtf8 info;
    FindHandle find = DataFileFindFirst(Path(pattern), &info);
    if (find == -1) return names;
    do {
      if (info.name != "." && info.name != "..")
        names.push_back(info.name + (info.isDirectory ? "/" : ":" + std::to_string(info.size)));
    } while (DataFileFindNext(find, &info) == 0);
    EXPECT_EQ(DataFileFindClose(find), 0);
    std::sort(names.begin(), names.end());
    return names;
  }

  void WriteArchive(std::string_view relative, const std::vector<std::pair<std::string, std::string>>& files,
                    ArchiveWriterOptions options = {}) const {
    ArchiveWriter writer(options);
    for (const auto& [name, data] : files) writer.AddFile(name, data);
    folder_.Write(relative, writer.Build());
  }

  TempFolder folder_;
  GameFolderGuard game_{folder_.Utf8()};
};

const std::vector<std::pair<std::string, std::string>> kGameFiles = {
    {"BasicData/Game.dat", std::string(3000, 'g') + "end"},
    {"BasicData/CDataBase.project", "project bytes"},
    {"MapData/Map001.mps",
     [] {
       std::string s;
       for (int i = 0; i < 20000; ++i) s.push_back(static_cast<char>("map tiles "[i % 10] + i / 4000));
       return s;
     }()},
    {"Picture/Title.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(500, '\x01')},
    {"Empty.dat", ""},
    {"Readme.txt", "read me"},
};

TEST_F(ArchiveFileAccessTest, ArchiveServesTheSameBytesAndListingsAsTheFolder) {
  for (const auto& [name, data] : kGameFiles) folder_.Write("G/Data/" + name, data);
  for (ArchiveStorage storage :
       {ArchiveStorage::Raw, ArchiveStorage::Lz, ArchiveStorage::Huffman, ArchiveStorage::LzHuffman}) {
    for (bool noKey : {false, true}) {
      for (bool preload : {false, true}) {
        SCOPED_TRACE(testing::Message() << "storage " << static_cast<int>(storage) << " no key " << noKey << " preload "
                                        << preload);
        Reset();
        ArchiveWriterOptions options;
        options.storage = storage;
        options.noKey = noKey;
        options.huffmanKB = 1;
        folder_.Write("A/Data.varn", ArchiveFolder(Path("G/Data"), options));
        if (preload) {
          ASSERT_EQ(PreloadArchive(Path("A/Data.varn"), 0), 0);
        }
        for (const auto& [name, data] : kGameFiles) {
          EXPECT_TRUE(ReadFile("A/Data/" + name) == data) << name;
          EXPECT_TRUE(ReadFile("A/Data/" + name) == ReadFile("G/Data/" + name)) << name;
        }
        // Game paths: "\" and any letter case.
        EXPECT_TRUE(ReadFile("A\\data\\basicdata\\GAME.DAT") == kGameFiles[0].second);
        for (const char* pattern : {"Data/*", "Data/BasicData/*", "Data/MapData/*.mps", "Data/*.txt"}) {
          std::vector<std::string> fromFolder = List(std::string("G/") + pattern);
          EXPECT_FALSE(fromFolder.empty()) << pattern;
          EXPECT_EQ(List(std::string("A/") + pattern), fromFolder) << pattern;
        }
        EXPECT_EQ(ReadFile("A/Data/Missing.dat"), "<missing>");
        if (preload) {
          EXPECT_EQ(ReleaseArchive(Path("A/Data.varn")), 0);
        }
      }
    }
  }
}

TEST_F(ArchiveFileAccessTest, SizeThenOpenDecodesACompressedEntryOnce) {
  ArchiveWriterOptions options;
  options.storage = ArchiveStorage::LzHuffman;
  WriteArchive("G/Data.varn", {{"a.dat", std::string(5000, 'a')}, {"b.dat", std::string(4000, 'b')}}, options);
  uint64_t before = ArchiveEntryDecodeCount();
  EXPECT_EQ(ReadFile("G/Data/a.dat"), std::string(5000, 'a'));
  EXPECT_EQ(ArchiveEntryDecodeCount() - before, 1u);
  EXPECT_EQ(ReadFile("G/Data/b.dat"), std::string(4000, 'b'));
  EXPECT_EQ(ReadFile("G/Data/a.dat"), std::string(5000, 'a'));
  EXPECT_EQ(ArchiveEntryDecodeCount() - before, 3u);
}

TEST_F(ArchiveFileAccessTest, NamesInTheArchivesCodePage) {
  // Names stored in code page 932 (and in UTF-8), looked up by UTF-8 paths in
  // any ASCII letter case, listed back as UTF-8.
  for (uint32_t codePage : {932u, 65001u}) {
    Reset();
    ArchiveWriterOptions options;
    options.codePage = codePage;
    WriteArchive("G/Data.varn", {{"画像/タイトル.png", "title"}, {"ソフト.txt", "soft"}}, options);
    EXPECT_EQ(ReadFile("G/Data/画像/タイトル.PNG"), "title") << codePage;
    EXPECT_EQ(ReadFile("G\\DATA\\ソフト.TXT"), "soft") << codePage;
    EXPECT_EQ(List("G/Data/画像/*"), (std::vector<std::string>{"タイトル.png:5"})) << codePage;
  }
}

TEST_F(ArchiveFileAccessTest, PriorityChoosesBetweenArchiveAndFolder) {
  WriteArchive("G/Data.varn", {{"Both.txt", "from archive"}, {"ArchiveOnly.txt", "archive only"}});
  folder_.Write("G/Data/Both.txt", "from folder");
  folder_.Write("G/Data/FolderOnly.txt", "folder only");

  SetArchivePriority(0);  // archive first
  EXPECT_EQ(ReadFile("G/Data/Both.txt"), "from archive");
  EXPECT_EQ(ReadFile("G/Data/FolderOnly.txt"), "folder only");
  EXPECT_EQ(ReadFile("G/Data/ArchiveOnly.txt"), "archive only");
  // A folder that has an archive is listed from the archive only.
  EXPECT_EQ(List("G/Data/*"), (std::vector<std::string>{"ArchiveOnly.txt:12", "Both.txt:12"}));

  SetArchivePriority(1);  // folder first
  EXPECT_EQ(ReadFile("G/Data/Both.txt"), "from folder");
  EXPECT_EQ(ReadFile("G/Data/ArchiveOnly.txt"), "archive only");
  EXPECT_EQ(ReadFile("G/Data/Neither.txt"), "<missing>");

  StreamValue stream = gStreamFunctions.Open(PlatformUtf8ToUtf16(Path("G/Data/ArchiveOnly.txt")).c_str(), 0, 1, 0);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(gStreamFunctions.IsArchive(stream), 1);
  EXPECT_EQ(gStreamFunctions.Close(stream), 0);
  EXPECT_EQ(gStreamFunctions.IsArchive(stream), -1);
  EXPECT_EQ(gStreamFunctions.Close(stream), -1);
}

// The three kinds of stream a loader reads through seek alike: clamped to
// the file, and an origin none of them knows is refused, the position and
// the end flag left as they were.
TEST_F(ArchiveFileAccessTest, EveryKindOfStreamSeeksAlike) {
  const std::string bytes = "0123456789";
  folder_.Write("G/Plain/f.bin", bytes);
  WriteArchive("G/Data.varn", {{"f.bin", bytes}});
  const auto opsOf = [](const StreamFunctions& set) {
    return StreamOps{set.Tell, set.Seek, set.Read, set.Eof, set.IdleCheck, set.Close};
  };
  const std::u16string plainPath = PlatformUtf8ToUtf16(Path("G/Plain/f.bin"));
  const std::u16string archivePath = PlatformUtf8ToUtf16(Path("G/Data/f.bin"));
  struct Kind {
    const char* name;
    StreamOps ops;
    StreamValue stream;
  };
  const Kind kinds[] = {
      {"plain", opsOf(PlainStreamFunctions()), PlainStreamFunctions().Open(plainPath.c_str(), 0, 1, 0)},
      {"memory", MemoryStreamOps, OpenMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()))},
      {"archive", opsOf(gStreamFunctions), gStreamFunctions.Open(archivePath.c_str(), 0, 1, 0)},
  };
  ASSERT_EQ(gStreamFunctions.IsArchive(kinds[2].stream), 1);

  struct Case {
    int64_t offset;
    int32_t origin;
    int32_t result;
    uint64_t position;  // from position 4
  };
  const Case cases[] = {
      {3, 0, 0, 3},    {3, 1, 0, 7},          {-3, 2, 0, 7},        {-100, 1, 0, 0},
      {100, 0, 0, 10}, {INT64_MAX, 1, 0, 10}, {INT64_MIN, 2, 0, 0}, {INT64_MIN, 0, 0, 0},
      {3, 3, -1, 4},   {3, -1, -1, 4},        {0, 9, -1, 4},        {-2, INT32_MIN, -1, 4},
  };
  for (const Kind& k : kinds) {
    ASSERT_NE(k.stream, 0u) << k.name;
    for (const Case& c : cases) {
      ASSERT_EQ(k.ops.Seek(k.stream, 4, 0), 0) << k.name;
      EXPECT_EQ(k.ops.Seek(k.stream, c.offset, c.origin), c.result)
          << k.name << ": " << c.offset << " from " << c.origin;
      EXPECT_EQ(k.ops.Tell(k.stream), c.position) << k.name << ": " << c.offset << " from " << c.origin;
    }
    // At the end, a refused seek keeps the end flag; a seek that lands
    // clears it.
    char byte = 0;
    ASSERT_EQ(k.ops.Seek(k.stream, 0, 2), 0) << k.name;
    EXPECT_EQ(k.ops.Read(&byte, 1, 1, k.stream), 0u) << k.name;
    EXPECT_NE(k.ops.Eof(k.stream), 0) << k.name;
    EXPECT_EQ(k.ops.Seek(k.stream, -1, 3), -1) << k.name;
    EXPECT_NE(k.ops.Eof(k.stream), 0) << k.name;
    EXPECT_EQ(k.ops.Tell(k.stream), 10u) << k.name;
    EXPECT_EQ(k.ops.Seek(k.stream, -1, 1), 0) << k.name;
    EXPECT_EQ(k.ops.Eof(k.stream), 0) << k.name;
    EXPECT_EQ(k.ops.Read(&byte, 1, 1, k.stream), 1u) << k.name;
    EXPECT_EQ(byte, '9') << k.name;
    EXPECT_EQ(k.ops.Close(k.stream), 0) << k.name;
  }
}

TEST_F(ArchiveFileAccessTest, ShallowestArchiveWinsAndTheLastMatchIsRemembered) {
  WriteArchive("T/G/Data.varn", {{"Sub/x.dat", "outer"}, {"a.dat", "data-a"}, {"b.dat", "data-b"}});
  WriteArchive("T/G/Data/Sub.varn", {{"x.dat", "inner"}});
  EXPECT_EQ(ReadFile("T/G/Data/Sub/x.dat"), "outer");
  EXPECT_EQ(ReadFile("T/G/Data/a.dat"), "data-a");

  // A shallower archive appears: paths under the remembered folder still map
  // to the remembered archive without a new search.
  WriteArchive("T/G.varn", {{"Data/b.dat", "shallow-b"}});
  EXPECT_EQ(ReadFile("T/G/Data/b.dat"), "data-b");
  // Forgetting the last match, the search finds the shallower one.
  Reset();
  EXPECT_EQ(ReadFile("T/G/Data/b.dat"), "shallow-b");
}

TEST_F(ArchiveFileAccessTest, OnlyTheGameFoldersOwnFoldersHaveArchives) {
  // G.varn lies beside the game folder G once G is the game folder.
  WriteArchive("G.varn", {{"Data/x.dat", "beside"}});
  folder_.Write("G/Data/x.dat", "inside");
  folder_.Write("G/Data/y.dat", "inside-y");
  ASSERT_EQ(PreloadArchive(Path("G.varn"), 0), 0);
  EXPECT_EQ(ReadFile("G/Data/x.dat"), "beside");  // a folder of this game folder

  // The archive is still in memory and remembered as the last match, but it
  // is no longer below the game folder: the folder's files are read.
  GameFolderGuard deeper(Path("G"));
  EXPECT_EQ(ReadFile("G/Data/x.dat"), "inside");
  EXPECT_EQ(ReadFile("G/Data/y.dat"), "inside-y");
  Reset();
  EXPECT_EQ(ReadFile("G/Data/x.dat"), "inside");

  // The game's own archive serves paths below the game folder, written with
  // "." and "..", "\" and letters in any case.
  // A link on disk under a name the archive holds plays no part: names
  // inside an archive are taken as written.
  TempFolder outside;
  outside.Write("secret.dat", "secret");
  std::filesystem::create_symlink(outside.path() / "secret.dat", folder_.path() / "G/Data/link.dat");
  WriteArchive("G/Data.varn", {{"x.dat", "own"}, {"Sub/z.dat", "own-z"}, {"link.dat", "archived"}});
  EXPECT_EQ(ReadFile("G/Data/link.dat"), "archived");
  for (const char* path : {"G/Data/x.dat", "g\\DATA\\X.DAT", "G/Data/Sub/../x.dat", "G/../G/./Data/x.dat"}) {
    EXPECT_EQ(ReadFile(path), "own") << path;
  }
  EXPECT_EQ(ReadFile("G/Data/Sub/z.dat"), "own-z");
  EXPECT_EQ(ReadFile("G/Data/y.dat"), "inside-y");  // missing from the archive: the folder's file
  // Nothing is served from outside the game folder.
  folder_.Write("x.dat", "above");
  EXPECT_EQ(ReadFile("G/../G.varn"), "<missing>");
  EXPECT_EQ(ReadFile("G/Data/../../G/Data/../../x.dat"), "<missing>");
}

TEST_F(ArchiveFileAccessTest, ArchivesStayOpenAndPreloadedOnesUntilReleased) {
  WriteArchive("G/Data.varn", {{"a.dat", "aaa"}});
  const std::u16string archive = PlatformUtf8ToUtf16(Path("G/Data.varn"));
  EXPECT_EQ(ReadFile("G/Data/a.dat"), "aaa");
  EXPECT_EQ(ArchiveReferenceCount(archive), 0) << "open with no file of it open";
  EXPECT_FALSE(ArchiveIsInMemory(archive));
  Reset();

  ASSERT_EQ(PreloadArchive(Path("G/Data.varn"), 0), 0);
  EXPECT_TRUE(ArchiveIsInMemory(archive));
  EXPECT_EQ(ArchiveReferenceCount(archive), 1);
  // In memory: the file itself may go away.
  folder_.Write("G/Data.varn", "");
  int32_t handle = DataFileOpen(Path("G/Data/a.dat"), 0);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(ArchiveReferenceCount(archive), 2);
  PlatformCloseHandle(handle);
  EXPECT_EQ(ArchiveReferenceCount(archive), 1);
  EXPECT_EQ(ReleaseArchive(Path("G/Data.varn")), 0);
  EXPECT_EQ(ArchiveReferenceCount(archive), -1);
  EXPECT_EQ(ReleaseArchive(Path("G/Data.varn")), 0) << "releasing what is not open";
  EXPECT_EQ(PreloadArchive(Path("G/Data.varn"), 0), -1) << "an empty file is no archive";
  EXPECT_EQ(PreloadArchive(Path("G/Nothing.varn"), 0), -1);
}

TEST_F(ArchiveFileAccessTest, AnOpenArchiveIsFoundWhereverFreedSlotsLeaveIt) {
  // Archives opened and released in turn leave free slots between and
  // around the open ones; each open archive is still found (its count
  // raised, not opened twice) and serves its own files.
  const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
  for (const std::string& name : names) WriteArchive("G/" + name + ".varn", {{"n.dat", "in " + name}});
  auto archive = [&](const std::string& name) { return Path("G/" + name + ".varn"); };
  auto count = [&](const std::string& name) { return ArchiveReferenceCount(PlatformUtf8ToUtf16(archive(name))); };
  for (const std::string& name : {"A", "B", "C"}) ASSERT_EQ(PreloadArchive(archive(name), 0), 0) << name;
  ASSERT_EQ(ReleaseArchive(archive("A")), 0);
  ASSERT_EQ(ReleaseArchive(archive("B")), 0);
  ASSERT_EQ(ArchiveOpenCount(), 1);
  struct Step {
    const char* name;
    int32_t openArchives;  // after the step
    int32_t references;    // of the archive named
  };
  const Step steps[] = {{"C", 1, 2}, {"D", 2, 1}, {"C", 2, 3}, {"E", 3, 1}, {"D", 3, 2}, {"C", 3, 4}, {"A", 4, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(PreloadArchive(archive(step.name), 0), 0);
    EXPECT_EQ(ArchiveOpenCount(), step.openArchives);
    EXPECT_EQ(count(step.name), step.references);
  }
  for (const std::string& name : {"A", "C", "D", "E"}) EXPECT_EQ(ReadFile("G/" + name + "/n.dat"), "in " + name);
  EXPECT_EQ(count("B"), -1);
}

TEST_F(ArchiveFileAccessTest, OpenFileLimit) {
  WriteArchive("G/Data.varn", {{"a.dat", "aaa"}});
  ASSERT_EQ(PreloadArchive(Path("G/Data.varn"), 0), 0);
  const std::u16string path = PlatformUtf8ToUtf16(Path("G/Data/a.dat"));
  std::vector<StreamValue> streams;
  for (int i = 0; i < kArchiveFileTableSize; ++i) {
    StreamValue s = gStreamFunctions.Open(path.c_str(), 0, 1, 0);
    ASSERT_NE(s, 0u) << i;
    streams.push_back(s);
  }
  PlatformClearLogTail();
  EXPECT_EQ(gStreamFunctions.Open(path.c_str(), 0, 1, 0), 0u);
  std::vector<std::string> log = PlatformLogTail();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("同時に開けるファイルの数が限界を超えました") != std::string::npos;
  }));
  for (StreamValue s : streams) gStreamFunctions.Close(s);
  EXPECT_NE(gStreamFunctions.Open(path.c_str(), 0, 1, 0), 0u);
}

TEST_F(ArchiveFileAccessTest, ExtensionAndKeySettings) {
  WriteArchive("G/Data.pak", {{"a.dat", "pak"}});
  WriteArchive("H/Data.DXA", {{"a.dat", "dxa"}});
  SetArchiveExtension("pak");
  EXPECT_EQ(ReadFile("G/Data/a.dat"), "pak");
  EXPECT_EQ(ReadFile("H/Data/a.dat"), "<missing>");
  for (const std::string& cleared : {std::string(64, 'x'), std::string()}) {
    ResetArchiveLayer();
    SetArchiveExtension("pak");
    SetArchiveExtension(cleared.c_str());  // cleared: "DXA"
    EXPECT_EQ(ReadFile("H/Data/a.dat"), "dxa");
    EXPECT_EQ(ReadFile("G/Data/a.dat"), "<missing>");
  }

  // A key string of 70 bytes is used as its first 63.
  const std::string longKey(70, 'k');
  ArchiveWriterOptions options;
  options.keyString = longKey.substr(0, 63);
  WriteArchive("K/Data.varn", {{"a.dat", "keyed"}}, options);
  ResetArchiveLayer();
  SetArchiveExtension("varn");
  EXPECT_EQ(ReadFile("K/Data/a.dat"), "<missing>") << "the default key does not open it";
  ResetArchiveLayer();
  SetArchiveExtension("varn");
  SetArchiveKeyString(longKey.c_str());
  EXPECT_EQ(ReadFile("K/Data/a.dat"), "keyed");
}

TEST_F(ArchiveFileAccessTest, UseArchiveSwitchesOnlyDefaultSets) {
  SetUseArchive(0);
  EXPECT_TRUE(SameStreamFunctions(gStreamFunctions, PlainStreamFunctions()));
  SetUseArchive(1);
  EXPECT_TRUE(SameStreamFunctions(gStreamFunctions, ArchiveStreamFunctions()));
  StreamFunctions other = PlainStreamFunctions();
  other.IdleCheck = [](StreamValue) { return 1; };
  InstallStreamFunctions(other);
  SetUseArchive(0);
  EXPECT_TRUE(SameStreamFunctions(gStreamFunctions, other)) << "a replaced table is left alone";
}

TEST_F(ArchiveFileAccessTest, ThreadsOpenAndCloseTogether) {
  ArchiveWriterOptions options;
  options.storage = ArchiveStorage::Lz;
  WriteArchive("G/Data.varn", {{"a.dat", std::string(5000, 'a')}, {"b.dat", std::string(7000, 'b')}}, options);
  WriteArchive("G/Other.varn", {{"c.dat", std::string(3000, 'c')}});
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t]() {
      const char* names[] = {"G/Data/a.dat", "G/Data/b.dat", "G/Other/c.dat"};
      for (int i = 0; i < 150; ++i) {
        const char* name = names[(i + t) % 3];
        std::u16string path = PlatformUtf8ToUtf16(Path(name));
        StreamValue s = gStreamFunctions.Open(path.c_str(), 0, 1, 0);
        if (!s) {
          ++failures;
          continue;
        }
        std::string data(8000, '\0');
        size_t got = gStreamFunctions.Read(data.data(), 1, data.size(), s);
        char expected = name[std::string_view(name).size() - 5];
        if (got == 0 || data.find_first_not_of(expected) != got) ++failures;
        gStreamFunctions.Close(s);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
