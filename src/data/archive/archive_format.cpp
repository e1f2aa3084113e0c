/*
 * Converts the archive's little-endian header, file and directory records to structs and back,
 * reads name records from the name table with bounds checks, and works on names in the archive's
 * code page. The code page decides the unit size: one byte (with lead bytes for 932, 936, 949 and
 * 950), two bytes for UTF-16, or four bytes for the wide forms, each little- or big-endian.
 * Upper-casing and the separator search step by whole characters, so a trailing byte or a byte
 * inside a wider unit is never taken for a letter or a separator. Conversions to and from the
 * program's UTF-16 text go unit by unit for the wide forms and through the platform or code page
 * converters for one-byte pages.
 */
#include "data/archive/archive_format.h"

#include "data/text/char_codes.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kUtf16Le = 1200;
constexpr int32_t kUtf16Be = 1201;
constexpr int32_t kWide4Le = 32766;
constexpr int32_t kWide4Be = 32767;

// True for the first byte of a double-byte character: 0x81 to 0x9F or 0xE0 to 0xFC in 932, 0x81 to
// 0xFE in 936, 949 and 950; every other code page has no lead bytes here.
bool IsLeadByte(uint8_t byte, int32_t codePage) {
  switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

bool IsWideBigEndian(int32_t codePage) { return codePage == kUtf16Be || codePage == kWide4Be; }

// Assembles one code unit of `unit` bytes; e.g. bytes 41 00 with unit 2 give 0x0041 little-endian
// and 0x4100 big-endian.
uint32_t LoadUnit(const char* p, size_t unit, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < unit; ++i) {
    uint8_t byte = static_cast<uint8_t>(p[bigEndian ? i : unit - 1 - i]);
    value = (value << 8) | byte;
  }
  return value;
}

// The inverse of LoadUnit: appends `unit` bytes of value in the chosen byte order.
void StoreUnit(std::string& out, uint32_t value, size_t unit, bool bigEndian) {
  for (size_t i = 0; i < unit; ++i) {
    size_t shift = 8 * (bigEndian ? unit - 1 - i : i);
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

}  // namespace

// Fields sit at fixed offsets; bytes 49 to 63 of the header are not read.
ArchiveHeader ParseArchiveHeader(const uint8_t* b) {
  ArchiveHeader h;
  h.magic = ArchiveLoad16(b);
  h.version = ArchiveLoad16(b + 2);
  h.headerBlockSize = ArchiveLoad32(b + 4);
  h.dataStart = ArchiveLoad64(b + 8);
  h.headerBlockOffset = ArchiveLoad64(b + 16);
  h.fileTableOffset = ArchiveLoad64(b + 24);
  h.directoryTableOffset = ArchiveLoad64(b + 32);
  h.codePage = ArchiveLoad32(b + 40);
  h.flags = ArchiveLoad32(b + 44);
  h.huffmanKB = b[48];
  return h;
}

void WriteArchiveHeader(const ArchiveHeader& h, uint8_t* b) {
  // Zeroing all 64 bytes first leaves every byte after huffmanKB zero.
  for (size_t i = 0; i < kArchiveHeaderSize; ++i) b[i] = 0;
  ArchiveStore16(b, h.magic);
  ArchiveStore16(b + 2, h.version);
  ArchiveStore32(b + 4, h.headerBlockSize);
  ArchiveStore64(b + 8, h.dataStart);
  ArchiveStore64(b + 16, h.headerBlockOffset);
  ArchiveStore64(b + 24, h.fileTableOffset);
  ArchiveStore64(b + 32, h.directoryTableOffset);
  ArchiveStore32(b + 40, h.codePage);
  ArchiveStore32(b + 44, h.flags);
  b[48] = h.huffmanKB;
}

// Any code page not listed falls back to 932, so names are still read when the header names an
// unknown page.
int32_t ArchiveCodePageInUse(uint32_t codePage) {
  switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1252:
    case 65001:
    case kUtf16Le:
    case kUtf16Be:
    case 32764:
    case kWide4Le:
    case kWide4Be: return static_cast<int32_t>(codePage);
    default: return kArchiveDefaultCodePage;
  }
}

size_t ArchiveCodeUnitSize(int32_t codePage) {
  if (codePage == kUtf16Le || codePage == kUtf16Be) return 2;
  if (codePage == kWide4Le || codePage == kWide4Be) return 4;
  return 1;
}

ArchiveFileEntry ParseArchiveFileEntry(const uint8_t* b) {
  ArchiveFileEntry e;
  e.nameOffset = ArchiveLoad64(b);
  e.attributes = ArchiveLoad64(b + 8);
  e.creationTime = ArchiveLoad64(b + 16);
  e.lastAccessTime = ArchiveLoad64(b + 24);
  e.lastWriteTime = ArchiveLoad64(b + 32);
  e.dataOffset = ArchiveLoad64(b + 40);
  e.size = ArchiveLoad64(b + 48);
  e.lzSize = ArchiveLoad64(b + 56);
  e.huffmanSize = ArchiveLoad64(b + 64);
  return e;
}

void WriteArchiveFileEntry(const ArchiveFileEntry& e, uint8_t* b) {
  ArchiveStore64(b, e.nameOffset);
  ArchiveStore64(b + 8, e.attributes);
  ArchiveStore64(b + 16, e.creationTime);
  ArchiveStore64(b + 24, e.lastAccessTime);
  ArchiveStore64(b + 32, e.lastWriteTime);
  ArchiveStore64(b + 40, e.dataOffset);
  ArchiveStore64(b + 48, e.size);
  ArchiveStore64(b + 56, e.lzSize);
  ArchiveStore64(b + 64, e.huffmanSize);
}

ArchiveDirectoryEntry ParseArchiveDirectoryEntry(const uint8_t* b) {
  ArchiveDirectoryEntry d;
  d.selfOffset = ArchiveLoad64(b);
  d.parentOffset = ArchiveLoad64(b + 8);
  d.entryCount = ArchiveLoad64(b + 16);
  d.firstEntryOffset = ArchiveLoad64(b + 24);
  return d;
}

void WriteArchiveDirectoryEntry(const ArchiveDirectoryEntry& d, uint8_t* b) {
  ArchiveStore64(b, d.selfOffset);
  ArchiveStore64(b + 8, d.parentOffset);
  ArchiveStore64(b + 16, d.entryCount);
  ArchiveStore64(b + 24, d.firstEntryOffset);
}

bool ReadArchiveName(const uint8_t* block, size_t blockSize, uint64_t offset, size_t unitSize, ArchiveNameView& out) {
  // Each subtraction is preceded by a check that keeps it from wrapping: the record needs room for
  // its 4-byte length and check, then for the 4L upper-cased bytes, then for the written name of
  // `used` bytes after them.
  if (offset > blockSize || blockSize - offset < 4) return false;
  const uint8_t* p = block + offset;
  uint16_t length = ArchiveLoad16(p);
  size_t padded = size_t{length} * 4;
  if (blockSize - offset - 4 < padded) return false;
  const char* upper = reinterpret_cast<const char*>(p + 4);
  // The name's bytes end at its zero fill, rounded up to whole code units.
  size_t used = padded;
  while (used > 0 && upper[used - 1] == 0) --used;
  // Wide names are trimmed back up to whole units, so a unit whose last byte is zero is kept; e.g.
  // "A" in little-endian UTF-16 stored as 41 00 00 00 trims to 1 byte and rounds back to 2.
  if (unitSize > 1) used = (used + unitSize - 1) / unitSize * unitSize;
  if (used > padded) used = padded;
  if (blockSize - offset - 4 - padded < used) return false;
  out.length = length;
  out.check = ArchiveLoad16(p + 2);
  out.upperPadded = std::string_view(upper, padded);
  out.upper = std::string_view(upper, used);
  out.written = std::string_view(upper + padded, used);
  return true;
}

// Wide forms rewrite each whole unit holding an ASCII lowercase value and leave bytes past the
// last whole unit as they are; one-byte pages skip the byte after each lead byte.
std::string ArchiveUpperCase(std::string_view name, int32_t codePage) {
  std::string out(name);
  size_t unit = ArchiveCodeUnitSize(codePage);
  if (unit > 1) {
    bool bigEndian = IsWideBigEndian(codePage);
    for (size_t i = 0; i + unit <= out.size(); i += unit) {
      uint32_t value = LoadUnit(out.data() + i, unit, bigEndian);
      if (value >= 'a' && value <= 'z') {
        std::string upper;
        StoreUnit(upper, value - ('a' - 'A'), unit, bigEndian);
        out.replace(i, unit, upper);
      }
    }
    return out;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(out[i]);
    if (IsLeadByte(byte, codePage)) {
      ++i;  // the second byte of the character is not a letter
    } else if (byte >= 'a' && byte <= 'z') {
      out[i] = static_cast<char>(byte - ('a' - 'A'));
    }
  }
  return out;
}

// The length is size/4 + 1 units, so the fill always holds at least one zero byte: a 4-byte name
// gets 2 units (8 bytes), a 3-byte name 1 unit; 1020 bytes give 256 units, exactly the array. The
// check is the low 16 bits of the upper-cased byte sum.
bool BuildSearchName(std::string_view component, int32_t codePage, ArchiveSearchName& out) {
  if (component.size() > kArchiveSearchNameMax) return false;
  std::string upper = ArchiveUpperCase(component, codePage);
  // Clearing the whole array makes the fill up to length*4 zero, since Padded() compares those
  // bytes too.
  out.bytes.fill(0);
  uint32_t sum = 0;
  for (size_t i = 0; i < upper.size(); ++i) {
    out.bytes[i] = static_cast<uint8_t>(upper[i]);
    sum += out.bytes[i];
  }
  out.length = static_cast<uint16_t>(upper.size() / 4 + 1);
  out.check = static_cast<uint16_t>(sum & 0xFFFF);
  return true;
}

// Walks from `from`, which must start a character, by one byte, two after a lead byte, or one wide
// unit; e.g. in 932 the bytes 0x95 0x5C form one character, so that 0x5C is not a separator.
size_t ArchiveFindSeparator(std::string_view path, size_t from, int32_t codePage, bool colonToo) {
  size_t unit = ArchiveCodeUnitSize(codePage);
  bool bigEndian = IsWideBigEndian(codePage);
  for (size_t i = from; i + unit <= path.size();) {
    uint32_t c = unit > 1 ? LoadUnit(path.data() + i, unit, bigEndian) : static_cast<uint8_t>(path[i]);
    if (c == '\\' || c == '/' || (colonToo && c == ':')) return i;
    i += (unit == 1 && IsLeadByte(static_cast<uint8_t>(c), codePage)) ? 2 : unit;
  }
  return std::string_view::npos;
}

// Repeats the forward search from just past each hit, since a backward scan could not tell a
// trailing byte from a character.
size_t ArchiveFindLastSeparator(std::string_view path, int32_t codePage, bool colonToo) {
  size_t last = std::string_view::npos;
  size_t unit = ArchiveCodeUnitSize(codePage);
  for (size_t at = ArchiveFindSeparator(path, 0, codePage, colonToo); at != std::string_view::npos;
       at = ArchiveFindSeparator(path, at + unit, codePage, colonToo))
    last = at;
  return last;
}

// Widens each ASCII byte to one unit, e.g. "." in little-endian UTF-16 becomes 2E 00.
std::string ArchiveAsciiText(std::string_view ascii, int32_t codePage) {
  size_t unit = ArchiveCodeUnitSize(codePage);
  if (unit == 1) return std::string(ascii);
  std::string out;
  for (char c : ascii) StoreUnit(out, static_cast<uint8_t>(c), unit, IsWideBigEndian(codePage));
  return out;
}

// Four-byte forms join a high surrogate followed by a low one into one code point, e.g. D83D DE00
// becomes 0x1F600; a lone surrogate is stored unchanged.
std::string WideToArchiveText(std::u16string_view text, int32_t codePage) {
  size_t unit = ArchiveCodeUnitSize(codePage);
  bool bigEndian = IsWideBigEndian(codePage);
  if (unit == 2) {
    std::string out;
    for (char16_t c : text) StoreUnit(out, c, 2, bigEndian);
    return out;
  }
  if (unit == 4) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      uint32_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      StoreUnit(out, c, 4, bigEndian);
    }
    return out;
  }
  if (codePage == kUtf8CodePage) return PlatformUtf16ToUtf8(text);
  return WideToCodePageText(text, codePage);
}

// Four-byte values above 0xFFFF up to 0x10FFFF are split into surrogate pairs, larger ones become
// U+FFFD, and trailing bytes short of a whole unit are dropped.
std::u16string ArchiveTextToWide(std::string_view text, int32_t codePage) {
  size_t unit = ArchiveCodeUnitSize(codePage);
  bool bigEndian = IsWideBigEndian(codePage);
  if (unit == 2) {
    std::u16string out;
    for (size_t i = 0; i + 2 <= text.size(); i += 2)
      out.push_back(static_cast<char16_t>(LoadUnit(text.data() + i, 2, bigEndian)));
    return out;
  }
  if (unit == 4) {
    std::u16string out;
    for (size_t i = 0; i + 4 <= text.size(); i += 4) {
      uint32_t c = LoadUnit(text.data() + i, 4, bigEndian);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      } else {
        out.push_back(c > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(c));
      }
    }
    return out;
  }
  if (codePage == kUtf8CodePage) return PlatformUtf8ToUtf16(text);
  return CodePageToWideText(text, codePage);
}
