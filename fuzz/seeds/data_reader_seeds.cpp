// Seeds of data_reader_fuzz: each header form, plain and scrambled, in UTF-8
// and in a code page, with a read program that walks the sample body.
#include "registry.h"
#include "support/writers/data_file_writer.h"

namespace {

std::vector<uint8_t> Body(bool utf8) {
  DataFileWriter w(utf8, 1);
  w.Byte(0xC1)
      .Int32(3)
      .String(
          "名前\x01\x03\x05"
          "x")
      .Int16(-2)
      .String("")
      .Byte(0xC2);
  return w.bytes();
}

void Write(const SeedFolder& out) {
  const DataFileHeaderKind kinds[3] = {DataFileHeaderKind::Standard, DataFileHeaderKind::GameDat,
                                       DataFileHeaderKind::Map};
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    for (bool scrambled : {false, true}) {
      for (bool utf8 : {true, false}) {
        DataFileOptions options;
        options.kind = kinds[k];
        options.scrambled = scrambled;
        options.utf8 = utf8;
        options.seeds[0] = scrambled ? 42 : 0;
        options.seeds[2] = 7;
        std::vector<uint8_t> seed = {static_cast<uint8_t>(k), 0};
        // byte, int32, string, int16, string, byte: 0, 3, 5, 2, 5, 0.
        const uint64_t program = 0 | (3u << 3) | (5u << 6) | (2u << 9) | (5u << 12) | (0u << 15);
        for (int i = 0; i < 8; ++i) seed.push_back(static_cast<uint8_t>(program >> (8 * i)));
        std::vector<uint8_t> file = BuildDataFile(options, Body(utf8));
        seed.insert(seed.end(), file.begin(), file.end());
        out.Write("file_" + std::to_string(n++), seed);
      }
    }
  }
}

SeedRegistration reg("data_reader_fuzz", Write);

}  // namespace
