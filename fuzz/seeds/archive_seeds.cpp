// Seeds of archive_fuzz: small archives in every storage mode and header form.
#include <string>

#include "registry.h"
#include "support/writers/archive_writer.h"

namespace {

void WriteSeeds(const SeedFolder& out) {
  std::string text;
  // 300 short segments cycling through 17 numbers give the compressing storages repetitive text.
  for (int i = 0; i < 300; ++i) text += "event " + std::to_string(i % 17) + ";";
  const ArchiveStorage storages[] = {ArchiveStorage::Raw, ArchiveStorage::Lz, ArchiveStorage::Huffman,
                                     ArchiveStorage::LzHuffman};
  int n = 0;
  for (ArchiveStorage storage : storages) {
    // Bit 0 of form drops the key and bit 1 leaves the header uncompressed. Form 3 alone gets
    // huffmanKB 1 instead of 255. Four storages by four forms give archive0 to archive15.
    for (int form = 0; form < 4; ++form) {
      ArchiveWriterOptions options;
      options.storage = storage;
      options.noKey = form & 1;
      options.headerUncompressed = form & 2;
      options.huffmanKB = form == 3 ? 1 : 255;
      ArchiveWriter writer(options);
      writer.AddFile("BasicData/Game.dat", text);
      writer.AddFile("Map001.mps", text.substr(0, 700));
      writer.AddFile("Empty.dat", "");
      // The nested path matches the one archive_fuzz looks up by name after its walk.
      writer.AddFile("A/B/C.dat", "abc");
      out.Write("archive" + std::to_string(n++), writer.Build());
    }
  }
}

static SeedRegistration reg("archive_fuzz", WriteSeeds);

}  // namespace
