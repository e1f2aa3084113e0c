// The archive reader: every storage mode with and without a key, from the
// file and from memory; lookups, listings, streams and damaged archives.
#include "data/archive/archive_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/archive/archive_entry.h"
#include "data/archive/archive_huffman.h"
#include "platform/platform.h"
#include "support/game_folder_guard.h"
#include "support/temp_folder.h"
#include "support/writers/archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// This is a linear congruential generator, so the same seed always gives the same bytes, and
// fixtures built twice compare equal. Compressible output takes bits 16 and up, mod 13, to pick
// one of the 13 characters of "varn archive ", which gives repetitive text. Otherwise it takes the
// top byte, which gives noise-like data that hardly compresses.
Bytes Pseudo(size_t size, uint32_t seed, bool compressible) {
  Bytes out(size);
  uint32_t x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = compressible ? static_cast<uint8_t>("varn archive "[(x >> 16) % 13]) : static_cast<uint8_t>(x >> 24);
  }
  return out;
}

struct Fixture {
  std::string path;
  Bytes data;
};

// Files of every kind of size: empty, tiny, around the partial-Huffman
// threshold of H = 1 (2048 bytes), and larger.
std::vector<Fixture> FixtureFiles() {
  // The list is rebuilt on every call with the same contents. Tests index it directly: [1] is
  // Map001.mps and [3] is Small.txt. The paths use '/', while most lookups below use '\\'.
  return {
      {"BasicData/Game.dat", Pseudo(3000, 1, true)},
      {"Map001.mps", Pseudo(10000, 2, true)},
      {"Empty.dat", {}},
      {"Small.txt", {'h', 'e', 'l', 'l', 'o'}},
      {"Sub/Deep/Noise.bin", Pseudo(5000, 3, false)},
      {"Sub/Edge.dat", Pseudo(2048, 4, true)},
  };
}

// The layout, when asked for, gives the offsets that the patching tests write into.
Bytes BuildFixture(const ArchiveWriterOptions& options, ArchiveLayout* layout = nullptr) {
  ArchiveWriter writer(options);
  for (const Fixture& f : FixtureFiles()) writer.AddFile(f.path, f.data);
  return writer.Build(layout);
}

// The buffer is 16 bytes larger than the declared size, so a stream that yields too many bytes
// shows up as a content mismatch after the resize. The flag only reports whether Init succeeded; a
// short read also shows up as a mismatch.
Bytes ReadWhole(ArchiveReader& reader, const std::string& inner, bool* ok) {
  ArchiveFileStream stream;
  *ok = stream.Init(reader, inner, 0) == 0;
  if (!*ok) return {};
  Bytes out(static_cast<size_t>(stream.Size()) + 16);
  size_t got = stream.Read(out.data(), out.size());
  out.resize(got);
  return out;
}

// Memory reads the caller's buffer, File reads from disk as needed, and FileToMemory loads the
// file first.
enum class OpenWay { Memory, File, FileToMemory };

// The two file ways rewrite Data.varn in the folder on every call and pass its path as UTF-16. The
// memory way leaves the folder untouched.
int32_t OpenArchive(ArchiveReader& reader, OpenWay way, const Bytes& archive, const std::string* key,
                    const TempFolder& folder) {
  if (way == OpenWay::Memory) return reader.OpenMemory(archive.data(), archive.size(), key);
  folder.Write("Data.varn", archive);
  std::u16string path = PlatformUtf8ToUtf16(folder.Utf8() + "Data.varn");
  return way == OpenWay::File ? reader.OpenFile(path, key) : reader.OpenFileToMemory(path, key, 0);
}

// This covers 4 storages × 3 key modes × 2 header forms × 2 H values × 3 open ways, 144 opens in
// all, and each open reads all six fixture files back.
TEST(ArchiveReaderTest, EveryStorageModeWithAndWithoutKey) {
  TempFolder folder;
  GameFolderGuard game(folder.Utf8());
  const std::string customKey = "secret-key";
  for (ArchiveStorage storage :
       {ArchiveStorage::Raw, ArchiveStorage::Lz, ArchiveStorage::Huffman, ArchiveStorage::LzHuffman}) {
    for (int keyMode = 0; keyMode < 3; ++keyMode) {  // default key, own key, no key
      for (bool headerUncompressed : {false, true}) {
        // 255 KB is above every fixture size. 1 KB gives the 2048-byte threshold, so Edge.dat sits
        // exactly on it and the larger files go past it.
        for (uint8_t huffmanKB : {uint8_t{255}, uint8_t{1}}) {
          ArchiveWriterOptions options;
          options.storage = storage;
          options.noKey = keyMode == 2;
          if (keyMode == 1) options.keyString = customKey;
          options.headerUncompressed = headerUncompressed;
          options.huffmanKB = huffmanKB;
          Bytes archive = BuildFixture(options);
          // A no-key archive reads with any key string set.
          const std::string otherKey = "whatever";
          // A null key means the reader uses its default key string, which matches the writer's
          // default in key mode 0.
          const std::string* key = keyMode == 1 ? &customKey : keyMode == 2 ? &otherKey : nullptr;
          for (OpenWay way : {OpenWay::Memory, OpenWay::File, OpenWay::FileToMemory}) {
            SCOPED_TRACE(testing::Message()
                         << "storage " << static_cast<int>(storage) << " key " << keyMode << " header raw "
                         << headerUncompressed << " H " << int{huffmanKB} << " way " << static_cast<int>(way));
            ArchiveReader reader;
            ASSERT_EQ(OpenArchive(reader, way, archive, key, folder), 0);
            for (const Fixture& f : FixtureFiles()) {
              bool ok = false;
              EXPECT_EQ(ReadWhole(reader, f.path, &ok), f.data) << f.path;
              EXPECT_TRUE(ok) << f.path;
            }
          }
        }
      }
    }
  }
}

TEST(ArchiveReaderTest, WrongKeyStringDoesNotOpen) {
  ArchiveWriterOptions options;
  options.keyString = "right";
  Bytes archive = BuildFixture(options);
  ArchiveReader reader;
  const std::string wrong = "wrong";
  // A wrong key string fails the whole open, not only the later reads.
  EXPECT_EQ(reader.OpenMemory(archive.data(), archive.size(), &wrong), -1);
  EXPECT_FALSE(reader.IsOpen());
}

TEST(ArchiveReaderTest, PartialHuffmanLayout) {
  // A 10,000-byte file with H = 2, Huffman only: the stream codes 4,096 bytes
  // (2,048 head, 2,048 tail) and the 5,904 raw middle bytes follow it, all
  // enciphered from cipher position 10,000 on.
  ArchiveWriterOptions options;
  options.storage = ArchiveStorage::Huffman;
  options.huffmanKB = 2;
  Bytes data = Pseudo(10000, 9, true);
  ArchiveWriter writer(options);
  writer.AddFile("Map001.mps", data);
  ArchiveLayout layout;
  Bytes archive = writer.Build(&layout);

  // The stored range runs from this file's data offset up to the header block, which holds here
  // because the archive has a single file.
  uint64_t start = layout.fileDataOffsets[0];
  Bytes stored(archive.begin() + static_cast<std::ptrdiff_t>(start),
               archive.begin() + static_cast<std::ptrdiff_t>(layout.headerBlockOffset));
  // The key comes from the default key string followed by the upper-cased name, and the position
  // is 10,000, the file's size.
  XorArchiveBytes(stored.data(), stored.size(), DeriveArchiveKey("QUMPERTYMAP001.MPS"), 10000);
  // With no output buffer, DecodeHuffman gives the decoded length: 2,048 head plus 2,048 tail
  // bytes, 4,096 in all.
  int64_t coded = DecodeHuffman(stored.data(), stored.size(), nullptr, 0);
  EXPECT_EQ(coded, 4096);
  ASSERT_GE(stored.size(), 5904u);
  // The raw part holds data[2048] to data[7951]: 2,048 + 5,904 = 7,952, and the last 2,048 bytes
  // are the coded tail.
  EXPECT_TRUE(std::equal(stored.end() - 5904, stored.end(), data.begin() + 2048));

  ArchiveReader reader;
  ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), nullptr), 0);
  bool ok = false;
  EXPECT_EQ(ReadWhole(reader, "MAP001.MPS", &ok), data);
}

// Lookups ignore letter case and accept either separator, and a leading separator means the root.
// Folders, and paths with a trailing separator, are not found as files.
TEST(ArchiveReaderTest, Lookups) {
  ArchiveWriterOptions options;
  Bytes archive = BuildFixture(options);
  ArchiveReader reader;
  ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), nullptr), 0);
  struct Case {
    const char* inner;
    bool found;
  };
  const Case cases[] = {
      {"basicdata\\GAME.DAT", true},
      {"BasicData/Game.dat", true},
      {"\\Small.txt", true},
      {"Sub\\Deep\\noise.BIN", true},
      {"Sub", false},
      {"Sub\\Deep", false},
      {"Sub\\Deep\\", false},
      {"Missing.dat", false},
      {"Sub\\Missing\\Noise.bin", false},
      // A middle component that is a file, not a folder.
      {"Small.txt\\x", false},
      {"Sub\\Edge.dat\\Noise.bin", false},
  };
  for (const Case& c : cases) EXPECT_EQ(reader.FindFile(c.inner).has_value(), c.found) << c.inner;

  // Each change starts from the current folder. Sub\Deep and then ".." leave the reader in Sub,
  // where Edge.dat is found.
  EXPECT_EQ(reader.ChangeDirectory("Sub\\Deep", true, nullptr), 0);
  EXPECT_TRUE(reader.FindFile("Noise.bin").has_value());
  EXPECT_EQ(reader.ChangeDirectory("..", true, nullptr), 0);
  EXPECT_TRUE(reader.FindFile("Edge.dat").has_value());
  ArchiveSearchName failed;
  // From Sub the walk stops at "Nope", and the upper-cased name of that component is written to
  // failed.
  EXPECT_EQ(reader.ChangeDirectory("Deep\\Nope\\More", true, &failed), -1);
  EXPECT_EQ(failed.Padded().substr(0, 4), "NOPE");
  EXPECT_EQ(reader.ChangeDirectory("\\", true, nullptr), 0);
  // The root has no parent, so ".." fails there.
  EXPECT_EQ(reader.ChangeDirectory("..", true, nullptr), -1);
}

// Each entry is formatted as name, a "/" for folders, ":" and the size. A null state means nothing
// matched, and there is nothing to close.
std::vector<std::string> List(const ArchiveReader& reader, const std::string& inner) {
  std::vector<std::string> names;
  FileInfo info;
  ArchiveFindState* state = reader.FindFirst(inner, &info);
  if (!state) return names;
  do names.push_back(PlatformUtf16ToUtf8(info.name) + (info.isDirectory ? "/" : "") + ":" + std::to_string(info.size));
  while (ArchiveReader::FindNext(state, &info) == 0);
  ArchiveFindClose(state);
  return names;
}

TEST(ArchiveReaderTest, Listings) {
  Bytes archive = BuildFixture(ArchiveWriterOptions{});
  ArchiveReader reader;
  ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), nullptr), 0);
  // The root lists "." after its entries but no "..". Sub lists both dot entries last. Folders
  // report size 0. Patterns match only within the listed folder, so "*.dat" at the root finds only
  // Empty.dat.
  EXPECT_EQ(List(reader, "*"), (std::vector<std::string>{"BasicData/:0", "Empty.dat:0", "Map001.mps:10000",
                                                         "Small.txt:5", "Sub/:0", "./:0"}));
  EXPECT_EQ(List(reader, "sub\\*"), (std::vector<std::string>{"Deep/:0", "Edge.dat:2048", "./:0", "../:0"}));
  EXPECT_EQ(List(reader, "*.dat"), (std::vector<std::string>{"Empty.dat:0"}));
  EXPECT_EQ(List(reader, "S*"), (std::vector<std::string>{"Small.txt:5", "Sub/:0"}));
  EXPECT_TRUE(List(reader, "*.png").empty());
  EXPECT_TRUE(List(reader, "Nowhere\\*").empty());

  FileInfo info;
  ArchiveFindState* state = reader.FindFirst("Map001.mps", &info);
  ASSERT_NE(state, nullptr);
  // The year is the writer's timestamp converted to local time.
  EXPECT_EQ(info.lastWriteTime.year, 2024);  // the writer's time, in local time
  ArchiveFindClose(state);
}

// MatchWildcard returns 0 on a match. "*" is matched once and never retried with other lengths, so
// "*.DAT" does not match "A.B.DAT". "**.DAT" still matches, and "*?" matches a single character.
TEST(ArchiveReaderTest, WildcardMatch) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"AB.DAT", "A*.DAT", true},
      {"A.B.DAT", "*.DAT", false},  // no backtracking
      {"GAME.DAT", "*", true},
      {"GAME.DAT", "G??E.DAT", true},
      {"GAME.DAT", "G?E.DAT", false},
      {"GAME.DAT", "**.DAT", true},
      {"GAME", "*.*", false},
      {"GAME.DAT", "GAME.DA", false},
      {"GAME.DA", "GAME.DAT", false},
      {"", "*", true},
      {"X", "*?", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.name, c.pattern) == 0, c.match) << c.name << " " << c.pattern;
}

// This file is raw and enciphered, so a split read must decipher each half at its own position.
TEST(ArchiveReaderTest, StreamReadsSeeksAndEnd) {
  TempFolder folder;
  GameFolderGuard game(folder.Utf8());
  Bytes archive = BuildFixture(ArchiveWriterOptions{});  // raw, enciphered
  ArchiveReader reader;
  ASSERT_EQ(OpenArchive(reader, OpenWay::File, archive, nullptr, folder), 0);
  const Bytes expected = FixtureFiles()[1].data;
  ArchiveFileStream stream;
  ASSERT_EQ(stream.Init(reader, "Map001.mps", 0), 0);
  // Two halves give the bytes of one read: the cipher follows the position.
  Bytes halves(expected.size());
  EXPECT_EQ(stream.Read(halves.data(), 4321), 4321u);
  EXPECT_EQ(stream.Read(halves.data() + 4321, 100000), expected.size() - 4321) << "the bytes actually read";
  EXPECT_EQ(halves, expected);
  // Reaching the end exactly does not set the end flag. Only the next read, which returns 0 bytes,
  // sets Eof to -1.
  EXPECT_EQ(stream.Eof(), 0);
  uint8_t byte = 0;
  EXPECT_EQ(stream.Read(&byte, 1), 0u);
  EXPECT_EQ(stream.Eof(), -1);
  // Seek takes origin 0 (start), 1 (current) or 2 (end) and clears the end flag. Tracing it: end -
  // 10, one byte read gives end - 9, and -5 from the current position gives end - 14.
  EXPECT_EQ(stream.Seek(-10, 2), 0);
  EXPECT_EQ(stream.Eof(), 0);
  EXPECT_EQ(stream.Tell(), expected.size() - 10);
  EXPECT_EQ(stream.Read(&byte, 1), 1u);
  EXPECT_EQ(byte, expected[expected.size() - 10]);
  stream.Seek(-5, 1);
  EXPECT_EQ(stream.Tell(), expected.size() - 14);
  // Targets outside the file are clamped: -100 from the start gives 0, and INT64_MAX from the
  // current position gives the size.
  stream.Seek(-100, 0);
  EXPECT_EQ(stream.Tell(), 0u);
  stream.Seek(INT64_MAX, 1);
  EXPECT_EQ(stream.Tell(), expected.size());
  EXPECT_EQ(stream.Read(&byte, 1), 0u);
  EXPECT_EQ(stream.Eof(), -1);
}

// Patches the (uncompressed, unenciphered) header block of an archive.
void PatchBlock(Bytes& archive, const ArchiveLayout& layout, uint64_t blockOffset, uint64_t value) {
  // The offset is relative to the header block, so this works only on archives built with the
  // header block uncompressed and with no key.
  ArchiveStore64(archive.data() + layout.headerBlockOffset + blockOffset, value);
}

// Record field +48 holds the decoded size (3000 for BasicData/Game.dat). Changing it by -1, +1 or
// 2^30 must make Init refuse that entry without closing the archive.
TEST(ArchiveReaderTest, EntryWhoseDecodedSizeDiffersIsRefused) {
  for (ArchiveStorage storage : {ArchiveStorage::Lz, ArchiveStorage::Huffman, ArchiveStorage::LzHuffman}) {
    for (int64_t delta : {-1, 1, 1 << 30}) {
      ArchiveWriterOptions options;
      options.storage = storage;
      options.noKey = true;
      options.headerUncompressed = true;
      ArchiveLayout layout;
      Bytes archive = BuildFixture(options, &layout);
      uint64_t record = layout.fileRecordOffsets[0];
      PatchBlock(archive, layout, record + 48, static_cast<uint64_t>(3000 + delta));
      ArchiveReader reader;
      ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), nullptr), 0);
      ArchiveFileStream stream;
      EXPECT_EQ(stream.Init(reader, "BasicData\\Game.dat", 0), -1) << static_cast<int>(storage) << " " << delta;
      bool ok = false;
      EXPECT_EQ(ReadWhole(reader, "Small.txt", &ok).size(), 5u) << "other entries still read";
    }
  }
}

TEST(ArchiveReaderTest, StoredRangeBeyondTheArchiveIsRefused) {
  ArchiveWriterOptions options;
  options.noKey = true;
  options.headerUncompressed = true;
  ArchiveLayout layout;
  Bytes archive = BuildFixture(options, &layout);
  Bytes patched = archive;
  // Map001.mps is raw here, so a stored size of 2^40 reaches past the end of the archive.
  PatchBlock(patched, layout, layout.fileRecordOffsets[1] + 48, 1ull << 40);  // raw size far past the end
  Bytes offsetPatched = archive;
  // Field +40 is the data offset. Set near the top of the 64-bit range, offset plus size wraps
  // around.
  PatchBlock(offsetPatched, layout, layout.fileRecordOffsets[1] + 40, ~uint64_t{0} - 3);  // offset wraps
  for (const Bytes* bytes : {&patched, &offsetPatched}) {
    TempFolder folder;
    GameFolderGuard game(folder.Utf8());
    for (OpenWay way : {OpenWay::Memory, OpenWay::File}) {
      ArchiveReader reader;
      ASSERT_EQ(OpenArchive(reader, way, *bytes, nullptr, folder), 0);
      ArchiveFileStream stream;
      EXPECT_EQ(stream.Init(reader, "Map001.mps", 0), -1);
    }
  }
}

TEST(ArchiveReaderTest, DamagedHeadersAreRefused) {
  Bytes archive = BuildFixture(ArchiveWriterOptions{});
  // Header bytes 2 (version), 0 (magic), 16 (header block offset), 4 (header block size), 24 (file
  // table offset) and 32 (directory table offset) are broken one at a time. The 40-byte cut is
  // shorter than the header.
  std::vector<std::pair<const char*, std::function<void(Bytes&)>>> damages = {
      {"version 7", [](Bytes& b) { b[2] = 7; }},
      {"version 9", [](Bytes& b) { b[2] = 9; }},
      {"magic", [](Bytes& b) { b[0] = 'Q'; }},
      {"header block past the end", [](Bytes& b) { ArchiveStore64(b.data() + 16, b.size() + 1); }},
      {"header block size", [](Bytes& b) { ArchiveStore32(b.data() + 4, 0xFFFFFFFFu); }},
      {"file table offset", [](Bytes& b) { ArchiveStore64(b.data() + 24, 1ull << 50); }},
      {"directory table offset", [](Bytes& b) { ArchiveStore64(b.data() + 32, ~uint64_t{0}); }},
      {"short file", [](Bytes& b) { b.resize(40); }},
  };
  TempFolder folder;
  GameFolderGuard game(folder.Utf8());
  for (auto& [what, damage] : damages) {
    Bytes bytes = archive;
    damage(bytes);
    for (OpenWay way : {OpenWay::Memory, OpenWay::File, OpenWay::FileToMemory}) {
      ArchiveReader reader;
      EXPECT_EQ(OpenArchive(reader, way, bytes, nullptr, folder), -1) << what;
      // A refused open leaves the reader closed, for all three ways.
      EXPECT_FALSE(reader.IsOpen());
    }
  }
}

TEST(ArchiveReaderTest, DirectoryCyclesEnd) {
  // Key in use (so the image is deciphered walking the folders), header
  // block stored raw: decipher it, point Sub\Deep back at the root and its
  // parent at itself, encipher it again.
  ArchiveWriterOptions options;
  options.headerUncompressed = true;
  ArchiveLayout layout;
  Bytes archive = BuildFixture(options, &layout);
  uint8_t* block = archive.data() + layout.headerBlockOffset;
  ArchiveKey key = DeriveArchiveKey("QUMPERTY");
  // The header block is enciphered from position 0 with the default key, so applying the same XOR
  // twice deciphers it and then enciphers it again.
  XorArchiveBytes(block, layout.headerBlockSize, key, 0);
  // Folders are laid out breadth first: root 0, BasicData 32, Sub 64, Deep 96.
  ArchiveStore64(block + layout.directoryTableOffset + 96 + 8, 96);  // Deep's parent: itself
  // Records are scanned from the file table up to the directory table. Bit 0x10 at +8 marks a
  // folder record, and for a folder, +40 gives its directory entry.
  for (uint64_t record = layout.fileTableOffset; record < layout.directoryTableOffset; record += kArchiveFileEntrySize)
    if (ArchiveLoad64(block + record + 40) == 96 && (ArchiveLoad64(block + record + 8) & 0x10))
      ArchiveStore64(block + record + 40, 0);  // the record naming Deep now names the root
  XorArchiveBytes(block, layout.headerBlockSize, key, 0);
  ArchiveReader reader;
  ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), nullptr), 0);
  bool ok = false;
  EXPECT_EQ(ReadWhole(reader, "Small.txt", &ok), FixtureFiles()[3].data);
  // Each "Deep" now leads back to the root, so the lookup must stop without looping forever. Its
  // result does not matter.
  reader.FindFile("Sub\\Deep\\Deep\\Deep\\Noise.bin");  // ends, whatever it finds
}

TEST(ArchiveReaderTest, EveryFlippedByteOrCutIsHandled) {
  // Each damaged copy must open or fail cleanly, and each entry read or fail
  // cleanly (the sanitizer build checks the "cleanly").
  for (bool headerUncompressed : {true, false}) {
    ArchiveWriterOptions options;
    options.storage = ArchiveStorage::LzHuffman;
    options.headerUncompressed = headerUncompressed;
    ArchiveWriter writer(options);
    writer.AddFile("A/B.dat", Pseudo(300, 5, true));
    // This file and the next override the writer's default storage, so one archive mixes three
    // storage modes.
    writer.AddFile("C.dat", Pseudo(40, 6, true), ArchiveStorage::Lz);
    writer.AddFile("D.dat", Pseudo(30, 7, false), ArchiveStorage::Raw);
    Bytes archive = writer.Build();
    // Each i gives two copies: one with byte i flipped by a value that changes with i, and one cut
    // to i bytes. When i is the size, there is no flip and the cut keeps the whole archive.
    for (size_t i = 0; i <= archive.size(); ++i) {
      Bytes bytes = archive;
      if (i < archive.size()) bytes[i] ^= static_cast<uint8_t>(0x5A + i);
      Bytes cut(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(i));
      for (const Bytes* b : {&bytes, &cut}) {
        ArchiveReader reader;
        // An archive that fails to open is skipped, and read results are ignored; only clean
        // handling is checked.
        if (reader.OpenMemory(b->data(), b->size(), nullptr) != 0) continue;
        for (const char* inner : {"A\\B.dat", "C.dat", "D.dat"}) {
          bool ok = false;
          ReadWhole(reader, inner, &ok);
        }
        // A damaged count may show neighbouring records, never more than the
        // file table holds (6 records here) and the dot entries.
        EXPECT_LE(List(reader, "*").size(), 8u);
      }
    }
  }
}

}  // namespace
