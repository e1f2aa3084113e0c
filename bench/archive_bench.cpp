// Archive decoding: LZ and Huffman decoding speed, deciphering a pre-loaded
// archive, opening a compressed entry through the stream table, and opening
// a plain file through the archive layer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/archive/archive_entry.h"
#include "data/archive/archive_file_access.h"
#include "data/archive/archive_huffman.h"
#include "data/archive/archive_lz.h"
#include "data/archive/archive_reader.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "support/writers/archive_codecs.h"
#include "support/writers/archive_writer.h"

namespace {

// Game-like data: records of small numbers and repeated names, with some
// noise, so that both coders find work of the usual kind.
std::vector<uint8_t> GameLikeData(size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size);
  uint32_t x = 12345;
  const char* names[] = {"Slime", "Goblin", "Potion", "Hi-Potion", "Village Chief", "BGM\\Field01.ogg"};
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    switch ((x >> 16) % 4) {
      case 0:
        for (const char* p = names[(x >> 8) % 6]; *p && out.size() < size; ++p) out.push_back(static_cast<uint8_t>(*p));
        break;
      case 1:
        for (int i = 0; i < 4 && out.size() < size; ++i)
          out.push_back(static_cast<uint8_t>(i == 0 ? (x >> 20) % 100 : 0));
        break;
      case 2: out.push_back(static_cast<uint8_t>(x >> 24)); break;
      default:
        for (int i = 0; i < 12 && out.size() < size; ++i) out.push_back(static_cast<uint8_t>((x >> 12) % 8 + i));
        break;
    }
  }
  return out;
}

size_t SizeOf(const benchmark::State& state) { return static_cast<size_t>(state.range(0)) << 20; }

void BM_ArchiveLzDecode(benchmark::State& state) {
  std::vector<uint8_t> data = GameLikeData(SizeOf(state));
  std::vector<uint8_t> stream = EncodeLz(data);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeLz(stream.data(), stream.size(), out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_ArchiveLzDecode)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ArchiveHuffmanDecode(benchmark::State& state) {
  std::vector<uint8_t> data = GameLikeData(SizeOf(state));
  std::vector<uint8_t> stream = EncodeHuffman(data);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeHuffman(stream.data(), stream.size(), out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ArchiveHuffmanDecode)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

// Deciphering every entry of a pre-loaded archive image in place.
void BM_ArchiveDecipherPreloaded(benchmark::State& state) {
  ArchiveWriter writer;
  writer.AddFile("Data/Entry.bin", GameLikeData(SizeOf(state)));
  std::vector<uint8_t> archive = writer.Build();
  ArchiveReader reader;
  if (reader.OpenMemory(archive.data(), archive.size(), nullptr) != 0) {
    state.SkipWithError("archive did not open");
    return;
  }
  for (auto _ : state) {
    reader.DecipherAll(0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SizeOf(state)));
}
BENCHMARK(BM_ArchiveDecipherPreloaded)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

// A loader's road: size, open, read, close of a compressed entry of a
// pre-loaded archive. Two entries are loaded in turn, so that every load
// decodes; "decodes" counts the decodings per load (1: the size and the open
// share one).
void BM_ArchiveLoadCompressedEntry(benchmark::State& state) {
  TempFolder folder;
  ArchiveWriterOptions options;
  options.storage = state.range(1) == 0 ? ArchiveStorage::Lz : ArchiveStorage::Huffman;
  ArchiveWriter writer(options);
  size_t size = SizeOf(state);
  writer.AddFile("A.bin", GameLikeData(size));
  writer.AddFile("B.bin", GameLikeData(size));
  folder.Write("Data.varn", writer.Build());
  // Only files of the game folder are read.
  const std::string savedGameFolder = gGameFolder;
  SetGameFolder(folder.Utf8());
  ResetArchiveLayer();
  SetArchiveExtension("varn");
  InstallStreamFunctions(ArchiveStreamFunctions());
  PreloadArchive(folder.Utf8() + "Data.varn", 0);
  const std::string paths[2] = {folder.Utf8() + "Data/A.bin", folder.Utf8() + "Data/B.bin"};
  std::vector<uint8_t> buffer(size);
  if (DataFileSize(paths[0]) != static_cast<int64_t>(size)) state.SkipWithError("the entry cannot be read");
  uint64_t decodesBefore = ArchiveEntryDecodeCount();
  int64_t loads = 0;
  for (auto _ : state) {
    const std::string& path = paths[loads++ & 1];
    int64_t length = DataFileSize(path);
    int32_t handle = DataFileOpen(path, 0);
    benchmark::DoNotOptimize(DataFileRead(buffer.data(), length, handle));
    PlatformCloseHandle(handle);
  }
  state.SetBytesProcessed(loads * static_cast<int64_t>(size));
  state.counters["decodes"] =
      static_cast<double>(ArchiveEntryDecodeCount() - decodesBefore) / static_cast<double>(loads ? loads : 1);
  ResetArchiveLayer();
  InstallPlainStreamFunctions();
  gGameFolder = savedGameFolder;
}
BENCHMARK(BM_ArchiveLoadCompressedEntry)
    ->Args({1, 0})
    ->Args({32, 0})
    ->Args({1, 1})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond);

// A loader's road for a game played from its data folder with the archive
// layer installed, as start-up installs it: every open first looks for an
// archive of each folder of the path, then reads the plain file.
void BM_OpenPlainFileThroughArchiveLayer(benchmark::State& state) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = GameLikeData(1024);
  folder.Write("Data/BasicData/Game.dat", std::string(bytes.begin(), bytes.end()));
  const std::string savedGameFolder = gGameFolder;
  SetGameFolder(folder.Utf8());
  ResetArchiveLayer();
  SetArchiveExtension("varn");
  InstallStreamFunctions(ArchiveStreamFunctions());
  const std::string path = folder.Utf8() + "Data/BasicData/Game.dat";
  std::vector<uint8_t> buffer(bytes.size());
  if (DataFileSize(path) != static_cast<int64_t>(bytes.size())) state.SkipWithError("the file cannot be read");
  for (auto _ : state) {
    int64_t length = DataFileSize(path);
    int32_t handle = DataFileOpen(path, 0);
    benchmark::DoNotOptimize(DataFileRead(buffer.data(), length, handle));
    PlatformCloseHandle(handle);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  ResetArchiveLayer();
  InstallPlainStreamFunctions();
  gGameFolder = savedGameFolder;
}
BENCHMARK(BM_OpenPlainFileThroughArchiveLayer);

}  // namespace
