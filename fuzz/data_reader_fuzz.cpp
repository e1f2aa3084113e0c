// The data reader's header road and value reads over untrusted bytes, and the
// text-code scanners over the same bytes taken as text.
//
// Input: byte 0 picks the header form and kind letter, byte 1 the code-page
// row, bytes 2..9 a program of reads (3 bits each); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/files/data_reader.h"
#include "data/files/scrambler.h"
#include "data/text/char_codes.h"
#include "data/text/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const uint8_t form = data[0];
  gTextEncoding = 1 + data[1] % 6;
  uint64_t program = 0;
  for (int i = 0; i < 8; ++i) program |= static_cast<uint64_t>(data[2 + i]) << (8 * i);

  static constexpr DataFileHeaderKind kKinds[3] = {DataFileHeaderKind::Standard, DataFileHeaderKind::GameDat,
                                                   DataFileHeaderKind::Map};
  gReadBuffer.assign(data + 10, data + size);
  gReadPos = 0;
  gReadOverrun = false;
  DataFileHeaderInfo info;
  if (BeginDataFile(kKinds[form % 3], (form & 0x80) ? 'C' : 'M', info)) {
    // Reads until the buffer is spent; the program repeats.
    for (int step = 0; step < 4096 && !gReadOverrun && ReadBytesLeft() > 0; ++step) {
      switch ((program >> (3 * (step % 21))) & 7) {
        case 0:
        case 1: ReadByte(); break;
        case 2: ReadInt16(); break;
        case 3:
        case 4: ReadInt32(); break;
        default: ReadString(); break;
      }
    }
    if (gReadPos < info.headerSize || gReadPos > static_cast<int32_t>(gReadBuffer.size())) __builtin_trap();
    ByteSum8(gReadBuffer.data(), info.headerSize, gReadPos);
  }
  ReleaseReadBuffer();

  std::string_view text(reinterpret_cast<const char*>(data + 10), size - 10);
  std::string converted = CodePageToUtf8KeepEscapes(text, gLocaleNames[gTextEncoding]);
  StripEscapes(text);
  StripEscapes(converted);
  FindSkippingEscapes(text, std::string_view(reinterpret_cast<const char*>(data + 2), 1 + data[2] % 3), data[3]);
  TextDisplayWidth(converted);
  TruncateToDisplayWidth(text, data[4], (data[5] & 1) != 0);
  IsValidUtf8(converted.c_str());
  return 0;
}
