// Writers of game data files for tests and fuzz seeds: a byte writer with the
// value encodings the data reader parses, and the 10-byte and 20-byte headers
// in their plain and scrambled forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/files/data_reader.h"

// Values in the data files' encodings, appended in order (little-endian).
class DataFileWriter {
 public:
  // Texts are stored as UTF-8, or converted into the code page of language
  // table row `codePageRow` (1 = 932, 2 = 949, 3 = 950, 4 = 936, 5 = 1252).
  explicit DataFileWriter(bool utf8 = true, int32_t codePageRow = 1);

  DataFileWriter& Byte(uint8_t value);
  DataFileWriter& Int16(int16_t value);
  DataFileWriter& Int32(int32_t value);
  // int32 length L (the NUL counted), the text in the writer's encoding, NUL.
  DataFileWriter& String(std::string_view utf8);
  // The same with the bytes as given (no conversion).
  DataFileWriter& RawString(std::string_view bytes);
  // One-byte length form (move-route steps): byte L, the text, NUL.
  DataFileWriter& String8(std::string_view utf8);
  DataFileWriter& Bytes(const std::vector<uint8_t>& bytes);
  DataFileWriter& Bytes(std::string_view bytes);

  // The text as the writer stores it (converted when not UTF-8), without NUL.
  std::string Encode(std::string_view utf8) const;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  bool utf8() const { return utf8_; }

 private:
  std::vector<uint8_t> bytes_;
  bool utf8_;
  int32_t codePageRow_;
};

// How a data file's header is written.
struct DataFileOptions {
  DataFileHeaderKind kind = DataFileHeaderKind::Standard;
  char kindLetter = 'M';  // 'C' for CommonEvent.dat
  bool utf8 = true;       // the header's UTF-8 mark
  // Scrambled: the product letters are not written and the body is scrambled
  // with the seeds (store mode: the byte sum of the body goes to the header).
  // Plain: the letters are written and the body stands as it is; non-zero
  // seeds are still written, with the body's byte sum, so the reader checks it.
  bool scrambled = false;
  uint8_t seeds[3] = {0, 0, 0};
};

// The header size of a kind: 10, or 20 for maps.
int32_t DataFileHeaderSize(DataFileHeaderKind kind);

// Header + body. The sum byte covers the whole body (loaders parse a file to
// its end, so the body must be exactly what the loader parses).
std::vector<uint8_t> BuildDataFile(const DataFileOptions& options, const std::vector<uint8_t>& body);
