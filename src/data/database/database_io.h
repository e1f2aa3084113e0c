// Shared by the database readers: one value source that is either the data
// read buffer or, while gDbSaveDirection is 1, the save buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each is false when the source runs out (the data reader's overrun flag or
// the save buffer's overflow flag is then set).
bool DbReadInt32(int32_t& value);
bool DbReadString(std::string& text);
int64_t DbBytesLeft();
// Reads a count that must be non-negative and that the bytes left can meet
// at bytesPerEntry bytes each (no bound when bytesPerEntry is 0).
bool DbReadCount(int32_t& count, int64_t bytesPerEntry);

// The numbers of number kinds and string kinds among an item-kind list.
void DbCountItemKinds(const std::vector<int32_t>& kinds, int32_t& numberCount, int32_t& stringCount);

// Texts of saves older than version 125 carry the old two-byte text codes.
std::string DbUpgradeSavedText(const std::string& text);
