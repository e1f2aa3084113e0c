// The error reporter: where errors found while the game runs are sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reports an error with three texts (as a rule message, location and detail,
// in the order each caller gives). With flushSaves set the pending saves are
// written first. Appends the texts to the error log; returns in every case.
void ReportError(uint8_t flushSaves, std::string_view text1, std::string_view text2, std::string_view text3);

// The location suffix of an event error for the running interpreter.
std::string ErrorLocationText();
