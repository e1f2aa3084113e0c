/*
 * Implements the byte writer and the header builder for data files. DataFileWriter appends
 * little-endian integers and length-prefixed, NUL-terminated texts to one growing vector. Texts
 * are converted into the code page of a language-table row unless the writer was made for UTF-8.
 * BuildDataFile puts a zeroed header of 10 or 20 bytes in front of the body and places the seeds,
 * product letters, kind letter and UTF-8 mark at positions that depend on the header kind. It then
 * either scrambles the body with the seeds or sums it, and stores the resulting sum byte at header
 * offset 2.
 */
#include "support/writers/data_file_writer.h"

#include "data/files/scrambler.h"
#include "data/text/char_codes.h"

DataFileWriter::DataFileWriter(bool utf8, int32_t codePageRow) : utf8_(utf8), codePageRow_(codePageRow) {}

DataFileWriter& DataFileWriter::Byte(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

DataFileWriter& DataFileWriter::Int16(int16_t value) {
  auto v = static_cast<uint16_t>(value);
  bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

DataFileWriter& DataFileWriter::Int32(int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  return *this;
}

std::string DataFileWriter::Encode(std::string_view utf8) const {
  if (utf8_) return std::string(utf8);
  // A row outside the language table passes an empty locale name to the converter.
  const char* locale = codePageRow_ >= 0 && codePageRow_ < kLanguageTableRows ? gLocaleNames[codePageRow_] : "";
  return Utf8ToCodePage(utf8, locale);
}

DataFileWriter& DataFileWriter::String(std::string_view utf8) { return RawString(Encode(utf8)); }

DataFileWriter& DataFileWriter::RawString(std::string_view bytes) {
  // The length counts the trailing NUL, so "ab" is written as 03 00 00 00 'a' 'b' 00.
  Int32(static_cast<int32_t>(bytes.size() + 1));
  Bytes(bytes);
  return Byte(0);
}

DataFileWriter& DataFileWriter::String8(std::string_view utf8) {
  std::string text = Encode(utf8);
  // Only the low 8 bits of size + 1 are stored, so a converted text of 255 bytes or more gets a
  // wrapped length byte.
  Byte(static_cast<uint8_t>(text.size() + 1));
  Bytes(text);
  return Byte(0);
}

DataFileWriter& DataFileWriter::Bytes(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

DataFileWriter& DataFileWriter::Bytes(std::string_view bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

int32_t DataFileHeaderSize(DataFileHeaderKind kind) { return kind == DataFileHeaderKind::Map ? 20 : 10; }

std::vector<uint8_t> BuildDataFile(const DataFileOptions& options, const std::vector<uint8_t>& body) {
  const int32_t headerSize = DataFileHeaderSize(options.kind);
  std::vector<uint8_t> file(static_cast<size_t>(headerSize), 0);
  file.insert(file.end(), body.begin(), body.end());

  // These are the positions for the standard 10-byte header. Game.dat moves two seeds and the
  // UTF-8 mark. Maps move the letters, the kind letter and the mark into the 20-byte header, while
  // the seeds stay at 0, 3 and 9.
  int seedAt[3] = {0, 3, 9};
  int utf8At = 6;
  int lettersAt[4] = {1, 4, 5, 7};
  int kindAt = 8;
  if (options.kind == DataFileHeaderKind::GameDat) {
    seedAt[1] = 8;
    seedAt[2] = 6;
    utf8At = 9;
  } else if (options.kind == DataFileHeaderKind::Map) {
    utf8At = 16;
    lettersAt[0] = 10;
    lettersAt[1] = 11;
    lettersAt[2] = 12;
    lettersAt[3] = 13;
    kindAt = 14;
  }

  // A scrambled file leaves the four letter bytes and the kind-letter byte at zero.
  if (!options.scrambled) {
    const char letters[4] = {'V', 'A', 'R', 'N'};
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(lettersAt[i])] = static_cast<uint8_t>(letters[i]);
    file[static_cast<size_t>(kindAt)] = static_cast<uint8_t>(options.kindLetter);
  }
  // Game.dat's seed 2 and its kind letter share byte 8: a plain Game.dat
  // keeps the letter there.
  for (int i = 0; i < 3; ++i) {
    if (!options.scrambled && options.kind == DataFileHeaderKind::GameDat && seedAt[i] == kindAt) continue;
    file[static_cast<size_t>(seedAt[i])] = options.seeds[i];
  }
  if (options.utf8) file[static_cast<size_t>(utf8At)] = 'U';

  uint8_t sum = 0;
  if (options.scrambled) {
    uint8_t seeds[3] = {file[static_cast<size_t>(seedAt[0])], file[static_cast<size_t>(seedAt[1])],
                        file[static_cast<size_t>(seedAt[2])]};
    // The body range, from headerSize to the end of the file, is passed with the three seeds, and
    // the sum comes back through `sum`.
    ScrambleFileBuffer(file.data(), file.size(), headerSize, static_cast<int32_t>(file.size()), 3, seeds, -1, &sum,
                       std::string());
  } else {
    // A plain file sums only the body bytes, from the end of the header to the end of the file.
    sum = ByteSum8(file.data(), headerSize, static_cast<int32_t>(file.size()));
  }
  // Byte 2 is not a seed, letter, kind or mark position in any of the three layouts, so the sum
  // never overwrites them.
  file[2] = sum;
  return file;
}
