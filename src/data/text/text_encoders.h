// Text encoders for the download and string commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding) on one line.
std::string Base64Encode(const uint8_t* bytes, size_t length);
std::string Base64Encode(std::string_view bytes);

// Byte by byte: ASCII letters, digits and "*.-_&=" kept, a space as "+",
// every other byte as "%" and two upper-case hexadecimal digits. "&" and "="
// are kept so that a whole key=value&key=value query encodes at once.
std::string UrlEncode(std::string_view text);
