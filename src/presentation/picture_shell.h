// What the pictures read of test play: the test-play switch, the debug
// window and its text, and the numbers the test-play PictureWatch tool
// follows.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// gTestPlay is set.
bool PictureTestPlay();
// Test play with the debug window open.
bool PictureDebugWindowOpen();
// Appends a UTF-8 line (converted to the game's code page, with "\r\n") to
// the debug text and marks it changed.
void AppendPictureDebugLine(const std::string& utf8Line);

// The picture numbers the PictureWatch debug texts switch on.
extern std::set<int32_t> gPictureWatchNumbers;
