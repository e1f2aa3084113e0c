/*
 * Builds a key store of layout.size bytes: generator filler from fillerSeed, then the seed, an
 * optional extension index, the text length and the spread-out text, then an XOR over a byte range
 * driven by the seed, and last the closing byte.
 */
#include "support/writers/key_store_writer.h"

#include "data/game_data/crt_random.h"

std::vector<uint8_t> WriteKeyStore(const KeyStoreLayout& layout, std::string_view text, uint8_t seed,
                                   uint8_t extensionIndex, uint32_t fillerSeed) {
  std::vector<uint8_t> bytes(static_cast<size_t>(layout.size));
  CrtSrand(fillerSeed);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(CrtRand() >> 3);
  bytes[static_cast<size_t>(layout.seedAt)] = seed;
  // A negative indexAt means the layout has no slot for the extension index, so none is written.
  if (layout.indexAt >= 0) bytes[static_cast<size_t>(layout.indexAt)] = extensionIndex;
  bytes[static_cast<size_t>(layout.lengthAt)] = static_cast<uint8_t>(text.size());
  if (!text.empty()) {
    // Characters are spread evenly over strideConstant bytes: strideConstant 100 with 4 characters
    // gives stride 25, so offsets stringAt, +25, +50 and +75.
    int32_t stride = layout.strideConstant / static_cast<int32_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
      bytes[static_cast<size_t>(layout.stringAt + static_cast<int32_t>(i) * stride)] = static_cast<uint8_t>(text[i]);
  }
  CrtSrand(seed);
  for (int32_t i = layout.rangeBegin; i < layout.rangeEnd; ++i)
    bytes[static_cast<size_t>(i)] ^= static_cast<uint8_t>(CrtRand() >> layout.shift);
  // This is written after the XOR, so the closing byte stays plain even inside the range.
  bytes[static_cast<size_t>(layout.closingAt)] = layout.closingValue;
  return bytes;
}
