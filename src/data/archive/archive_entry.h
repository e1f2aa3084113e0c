// How a file's bytes are stored in an archive: the length of its stored form
// and the decoding of a compressed one (LZ, Huffman, both, and the partial
// Huffman form with its raw middle). Sizes come from the archive and are
// checked here before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/archive/archive_format.h"

// The most bytes one decoded entry or header block may take.
constexpr uint64_t kArchiveMaxDecodedSize = uint64_t{1} << 31;

// The input of the Huffman coder (the file itself, or its LZ stream), and how
// it was coded: the bytes of the Huffman output (all of the input, or its
// head and tail of H KiB each) and the raw middle stored after the stream.
struct ArchiveHuffmanLayout {
  uint64_t input = 0;
  uint64_t coded = 0;   // bytes the Huffman stream decodes to
  uint64_t middle = 0;  // raw bytes after the Huffman stream
  uint64_t half = 0;    // head and tail size when partial (H × 1024), else 0
};

// The layout of a Huffman-coded entry; false when its sizes overflow.
bool ArchiveHuffmanLayoutOf(const ArchiveFileEntry& entry, uint8_t huffmanKB, ArchiveHuffmanLayout& out);

// The number of stored bytes of an entry (all enciphered at cipher position
// = its size); false when the sizes are inconsistent or overflow.
bool ArchiveStoredLength(const ArchiveFileEntry& entry, uint8_t huffmanKB, uint64_t& out);

// Decodes a compressed entry from its deciphered stored bytes into `out`
// (resized to the entry's size). False when the stored form is damaged or
// decodes to another size than the table gives, or memory is short.
bool DecodeArchiveEntry(const uint8_t* stored, size_t storedSize, const ArchiveFileEntry& entry, uint8_t huffmanKB,
                        std::vector<uint8_t>& out);

// How many entries DecodeArchiveEntry has decoded (for tests and benchmarks).
uint64_t ArchiveEntryDecodeCount();

// Resizes a buffer, giving false instead of throwing when memory is short.
bool ArchiveTryResize(std::vector<uint8_t>& buffer, uint64_t size);
