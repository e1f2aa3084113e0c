// Writes the scrambled key stores the archive probe reads: the store beside
// the data (a string and an extension index) and "GameFile.data".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/archive/archive_probe.h"

// A store of `layout` holding `text` (at most 127 bytes), with the given seed
// and extension index; filler bytes are drawn from `fillerSeed`.
std::vector<uint8_t> WriteKeyStore(const KeyStoreLayout& layout, std::string_view text, uint8_t seed,
                                   uint8_t extensionIndex = 0, uint32_t fillerSeed = 12345);
