// Internal text codes turned back into the escape text they stand for, where
// expanded text is needed as a plain file name, folder or path.
#pragma once

#include <string>
#include <string_view>

// Repeats two searches from the start until neither finds anything: each
// code of length 2 (0x01, 0x02, kind) becomes its escape text (kind 1 a
// single backslash, 19 "<L>", 20 "<C>", 21 "<R>", 5 "\E", ...), a code of
// length 5 (0x01, 0x05, kind, three bytes) is removed whole. A length-2 pair
// at the end of the text, or before a NUL byte or a kind without escape
// text, is removed (its two bytes; the kind byte stays). Codes of other
// lengths stay as they are.
std::string TextCodesToEscapes(std::string_view text);

// Backslash codes (0x01, 0x02, 0x01) and backslash characters alike become
// one backslash character, for texts shown as they stand (the debug
// window and the debug log).
std::string DecodeBackslashCodes(std::string_view text);
