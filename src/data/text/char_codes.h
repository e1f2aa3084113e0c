// Character codes: the language table that names the code page of a game's
// texts, and the conversions between that code page, UTF-8 (the program's
// own text) and UTF-16 ("wide" text, handed to the platform).
//
// Code pages 932, 936, 949, 950 and 1252 convert through iconv; bytes that
// the code page does not define become U+FFFD (in 1252 the five unassigned
// bytes become the C1 controls of the same value, as on the games' system),
// and characters a code page cannot hold become "?". Text arguments end at
// their first NUL byte, as the stored texts do.
//
// The conversions that return a reference keep their results in a ring of
// ten slots per conversion and per thread: a result stays valid until the
// same conversion has run ten more times on the same thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The language-table row of game texts that are not UTF-8 (1 in a fresh
// program; set from Game.dat, never below 1).
extern int32_t gTextEncoding;

constexpr int32_t kLanguageTableRows = 10;
// "jpn_jpn.932", ... ; rows 7 to 9 empty.
extern const char* const gLocaleNames[kLanguageTableRows];
extern const char16_t* const gLanguageDisplayNames[kLanguageTableRows];
extern const char16_t* const gLanguageDisplayNamesEnglish[kLanguageTableRows];
extern const char16_t* const gCharsetNames[kLanguageTableRows];

// The code page a locale name gives: the decimal number after its first "."
// (leading digits; none gives 0, the default code page).
int32_t CodePageFromLocaleName(std::string_view localeName);
// The code page that stands for code page 0 (the default).
constexpr int32_t kDefaultCodePage = 932;
constexpr int32_t kUtf8CodePage = 65001;

// The locale name of row gTextEncoding; "" when the row is outside the table.
const char* GameLocaleName();

const std::u16string& Utf8ToWide(std::string_view utf8);
const std::string& WideToUtf8(std::u16string_view wide);
// A leading byte-order mark (U+FEFF or U+FFFE) is dropped when the text has
// at least two characters.
const std::string& WideToCodePage(std::u16string_view wide, std::string_view localeName);
// An empty text gives "" (length 0) without touching the ring. `length`, when
// not null, receives the result's length in bytes.
std::string CodePageToUtf8(std::string_view text, int32_t* length, std::string_view localeName);
const std::string& Utf8ToCodePage(std::string_view utf8, std::string_view localeName);
// As CodePageToUtf8, but internal text codes (0x01, length byte L < 16, then
// L - 1 bytes) are copied unchanged instead of passing through the code page.
// A length byte of 16 or more makes the whole text convert plainly; a code cut
// short by the end of the text is copied as far as it goes.
std::string CodePageToUtf8KeepEscapes(std::string_view text, std::string_view localeName);

// Direct conversions for a numbered code page (65001 = UTF-8, 0 = default),
// without the rings.
std::u16string CodePageToWideText(std::string_view text, int32_t codePage);
std::string WideToCodePageText(std::u16string_view wide, int32_t codePage);
