// Old internal text codes. Texts saved by older versions hold each code as
// the start byte 0x01 followed directly by its kind; the current form puts a
// length byte between them (0x01, length, kind). Save files older than
// version 125 and old Database files carry the old form.
#pragma once

#include <string>

// Rewrites every old two-byte head of a text into the current three-byte
// head; argument bytes stay where they are, and the walk goes on after them.
// Only for text in the old form: current codes would be corrupted.
std::string UpgradeOldTextCodes(std::string text);
