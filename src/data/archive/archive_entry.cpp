/*
 * Decodes archive entries stored with LZ, Huffman or both, and checks each size read from the
 * archive before any buffer is allocated. ArchiveHuffmanLayoutOf splits the Huffman input into a
 * coded head and tail and a raw middle. ArchiveStoredLength uses that layout to count the stored
 * bytes. DecodeArchiveEntry first runs Huffman into a work buffer when the entry is also LZ, then
 * runs LZ into the output. Each call bumps a counter that ArchiveEntryDecodeCount reads.
 */
#include "data/archive/archive_entry.h"

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

#include "data/archive/archive_huffman.h"
#include "data/archive/archive_lz.h"

namespace {

// A Huffman stream decodes to at most 8 bytes per coded byte (one bit each).
constexpr uint64_t HuffmanMaxDecodedSize(uint64_t streamBytes) { return streamBytes * 8; }

// Decodes the Huffman part of an entry into `target` (layout.input bytes):
// the whole input, or head and tail with the raw middle put between them.
bool DecodeHuffmanPart(const uint8_t* stored, size_t storedSize, uint64_t huffmanSize,
                       const ArchiveHuffmanLayout& layout, uint8_t* target) {
  // Written as a subtraction so that huffmanSize plus middle cannot wrap; both must fit in the
  // stored bytes.
  if (huffmanSize > storedSize || layout.middle > storedSize - huffmanSize) return false;
  // Rejects a coded size larger than any stream of huffmanSize bytes could decode to.
  if (layout.coded > HuffmanMaxDecodedSize(huffmanSize)) return false;
  int64_t decoded = DecodeHuffman(stored, static_cast<size_t>(huffmanSize), target, static_cast<size_t>(layout.coded));
  // The Huffman output must be exactly layout.coded bytes long.
  if (decoded < 0 || static_cast<uint64_t>(decoded) != layout.coded) return false;
  if (layout.half > 0 || layout.middle > 0) {
    // head | tail  ->  head | middle | tail
    std::memmove(target + layout.input - layout.half, target + layout.half, static_cast<size_t>(layout.half));
    std::memcpy(target + layout.half, stored + huffmanSize, static_cast<size_t>(layout.middle));
  }
  return true;
}

// Relaxed ordering is enough, because the value is only a count.
std::atomic<uint64_t> gDecodeCount{0};

}  // namespace

uint64_t ArchiveEntryDecodeCount() { return gDecodeCount.load(std::memory_order_relaxed); }

bool ArchiveTryResize(std::vector<uint8_t>& buffer, uint64_t size) {
  // The 2 GiB cap is checked before resizing, so a damaged size fails instead of trying a huge
  // allocation.
  if (size > kArchiveMaxDecodedSize) return false;
  try {
    buffer.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool ArchiveHuffmanLayoutOf(const ArchiveFileEntry& entry, uint8_t huffmanKB, ArchiveHuffmanLayout& out) {
  out = {};
  out.input = entry.IsLz() ? entry.lzSize : entry.size;
  // Partial coding applies only when the input is larger than both halves together: H = 1 with
  // input 2048 is coded whole.
  if (huffmanKB != kArchiveHuffmanWhole && out.input > uint64_t{huffmanKB} * 2048) {
    out.half = uint64_t{huffmanKB} * 1024;
    out.coded = out.half * 2;
    out.middle = out.input - out.coded;
  } else {
    out.coded = out.input;
  }
  return true;
}

bool ArchiveStoredLength(const ArchiveFileEntry& entry, uint8_t huffmanKB, uint64_t& out) {
  if (entry.IsHuffman()) {
    ArchiveHuffmanLayout layout;
    if (!ArchiveHuffmanLayoutOf(entry, huffmanKB, layout)) return false;
    // Guards the sum below, which must stay under kArchiveNone.
    if (entry.huffmanSize > kArchiveNone - 1 - layout.middle) return false;
    out = entry.huffmanSize + layout.middle;
    return true;
  }
  out = entry.IsLz() ? entry.lzSize : entry.size;
  return true;
}

bool DecodeArchiveEntry(const uint8_t* stored, size_t storedSize, const ArchiveFileEntry& entry, uint8_t huffmanKB,
                        std::vector<uint8_t>& out) {
  // Counted before any check, so failed decodes are counted too.
  gDecodeCount.fetch_add(1, std::memory_order_relaxed);
  uint64_t size = entry.size;
  if (entry.IsLz()) {
    // The LZ stream is the stored bytes themselves, or the Huffman output.
    if (size > LzMaxDecodedSize(entry.lzSize)) return false;
    std::vector<uint8_t> work;
    const uint8_t* lzStream = stored;
    if (entry.IsHuffman()) {
      ArchiveHuffmanLayout layout;
      if (!ArchiveHuffmanLayoutOf(entry, huffmanKB, layout)) return false;
      if (layout.coded > HuffmanMaxDecodedSize(entry.huffmanSize)) return false;
      // These checks run before work is resized to layout.input, so a damaged table fails without
      // allocating.
      if (layout.middle > storedSize) return false;
      if (!ArchiveTryResize(work, layout.input)) return false;
      if (!DecodeHuffmanPart(stored, storedSize, entry.huffmanSize, layout, work.data())) return false;
      lzStream = work.data();
    } else if (entry.lzSize > storedSize) {
      return false;
    }
    if (!ArchiveTryResize(out, size)) return false;
    // With Huffman, work holds layout.input bytes, which equals lzSize, so LZ reads exactly the
    // decoded stream.
    int64_t decoded = DecodeLz(lzStream, static_cast<size_t>(entry.lzSize), out.data(), out.size());
    return decoded >= 0 && static_cast<uint64_t>(decoded) == size;
  }
  if (entry.IsHuffman()) {
    ArchiveHuffmanLayout layout;
    if (!ArchiveHuffmanLayoutOf(entry, huffmanKB, layout)) return false;
    if (layout.coded > HuffmanMaxDecodedSize(entry.huffmanSize)) return false;
    if (layout.middle > storedSize) return false;
    if (!ArchiveTryResize(out, size)) return false;
    return DecodeHuffmanPart(stored, storedSize, entry.huffmanSize, layout, out.data());
  }
  // An entry that is neither LZ nor Huffman is not decoded here.
  return false;
}
