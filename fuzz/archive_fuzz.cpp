// Archive opening from a memory image, then every entry it lists read
// through an archive file stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/archive/archive_reader.h"

namespace {

// Lists a folder of the archive and reads each file in it; folders are
// walked a few levels deep.
void Walk(ArchiveReader& reader, const std::string& folder, int depth, int& budget) {
  FileInfo info;
  ArchiveFindState* find = reader.FindFirst(folder + "*", &info);
  if (!find) return;
  std::vector<std::pair<std::string, bool>> entries;
  do {
    std::string name = WideToArchiveText(info.name, reader.codePage);
    if (name != "." && name != "..") entries.emplace_back(name, info.isDirectory != 0);
  } while (--budget > 0 && ArchiveReader::FindNext(find, &info) == 0);
  ArchiveFindClose(find);
  for (const auto& [name, isDirectory] : entries) {
    if (budget-- <= 0) return;
    if (isDirectory) {
      if (depth < 4) Walk(reader, folder + name + "\\", depth + 1, budget);
      continue;
    }
    ArchiveFileStream stream;
    if (stream.Init(reader, folder + name, 0) != 0) continue;
    uint8_t buffer[4096];
    while (stream.Read(buffer, sizeof buffer) > 0) {
    }
    stream.Seek(-3, 2);
    stream.Read(buffer, 10);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveReader reader;
  if (reader.OpenMemory(data, size, nullptr) != 0) return 0;
  int budget = 256;
  Walk(reader, "", 0, budget);
  reader.FindFile("A\\B\\C.dat");
  return 0;
}
