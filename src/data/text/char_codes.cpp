/*
 * Converts game text between numbered code pages, UTF-8 and UTF-16. The code page comes from the
 * locale name of a language-table row. UTF-8 goes through the platform converters, and other code
 * pages go through iconv. Each thread keeps its own iconv descriptors, opened on first use and
 * then reused, because conversion state lives in the descriptor. That reuse is why every
 * conversion resets the descriptor before starting. Reference-returning conversions write into
 * per-thread result rings, so results stay valid while other conversions run.
 */
#include "data/text/char_codes.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "platform/platform.h"

// Row 1, "jpn_jpn.932", is the starting row, so unconverted texts are read as code page 932.
int32_t gTextEncoding = 1;

// Rows with an empty locale name give code page 0, which EffectiveCodePage turns into
// kDefaultCodePage.
const char* const gLocaleNames[kLanguageTableRows] = {"jpn_jpn.932",
                                                      "jpn_jpn.932",
                                                      "KOR_KOR.949",
                                                      "cht_hkg.950",
                                                      "chs_chn.936",
                                                      "ENU_USA.1252",
                                                      "DEU_DEU.1252",
                                                      "",
                                                      "",
                                                      ""};
const char16_t* const gLanguageDisplayNames[kLanguageTableRows] = {
    u"日本語", u"日本語", u"韓国語/ハングル文字", u"中国語/繁体字", u"中国語/簡体字", u"英語", u"西欧文字", u"",
    u"",       u""};
const char16_t* const gLanguageDisplayNamesEnglish[kLanguageTableRows] = {u"Japanese",
                                                                          u"Japanese",
                                                                          u"Korean (Hangul)",
                                                                          u"Chinese (Traditional)",
                                                                          u"Chinese (Simplified)",
                                                                          u"English",
                                                                          u"European",
                                                                          u"",
                                                                          u"",
                                                                          u""};
const char16_t* const gCharsetNames[kLanguageTableRows] = {u"SJIS",   u"SJIS",    u"UHC", u"BIG5", u"GB2312",
                                                           u"CP1252", u"ISO8859", u"",    u"",     u""};

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The iconv name of a code page; null for one iconv does not know.
const char* IconvName(int32_t codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1252: return "CP1252";
    default: return nullptr;
  }
}

// 65001 passes through unchanged, and a code page iconv has no name for falls back to the default.
// For example, 0 and 1250 both become 932.
int32_t EffectiveCodePage(int32_t codePage) {
  if (codePage == kUtf8CodePage) return codePage;
  if (IconvName(codePage) == nullptr) return kDefaultCodePage;
  return codePage;
}

// The bytes 1252 leaves unassigned; the games' system maps them to the C1
// controls of the same value and back.
bool Is1252Unassigned(unsigned value) {
  // Only these five bytes keep their own value as a character in 1252. Every other undefined byte
  // becomes U+FFFD or "?".
  return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// Conversion descriptors, opened once per thread and code page.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, cd] : descriptors_) iconv_close(cd);
  }
  // The key is the code page and the direction. A failed open is cached too, so later calls get
  // the failure value at once without retrying.
  iconv_t Get(int32_t codePage, bool toWide) {
    auto key = std::make_pair(codePage, toWide);
    auto it = descriptors_.find(key);
    if (it != descriptors_.end()) return it->second;
    const char* name = IconvName(codePage);
    iconv_t cd = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    descriptors_.emplace(key, cd);
    return cd;
  }

 private:
  std::map<std::pair<int32_t, bool>, iconv_t> descriptors_;
};

// Each thread has its own cache, so the shifting state inside a descriptor is never shared between
// threads.
thread_local IconvCache tIconv;

std::string_view UpToNul(std::string_view text) {
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string_view UpToNul(std::u16string_view text) {
  size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

// Whether the bytes from start up to stop fail to convert on their own; the
// descriptor is left in its initial state.
bool StepsOverBadBytes(iconv_t cd, char* start, char* stop, std::string& scratch) {
  // An empty range means iconv stopped right at the bad byte, so nothing was stepped over.
  if (start == stop) return false;
  char* in = start;
  size_t inLeft = static_cast<size_t>(stop - start);
  char* outPtr = scratch.data();
  size_t outLeft = scratch.size();
  size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // E2BIG only means the scratch buffer was too small. It is not a conversion failure, so it does
  // not count as bad bytes.
  return result == static_cast<size_t>(-1) && errno != E2BIG;
}

std::u16string DecodeWithIconv(std::string_view text, int32_t codePage) {
  std::u16string out;
  iconv_t cd = tIconv.Get(codePage, true);
  // Without a descriptor, ASCII bytes pass through and every other byte becomes U+FFFD.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char c : text) out.push_back(c < 0x80 ? c : kReplacement);
    return out;
  }
  // Resets any state a previous call left in the shared descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buffer((text.size() + 4) * 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  auto flush = [&](char* outStart, char* outEnd) {
    // iconv writes UTF-16LE, so each byte pair is joined low byte first. For example, bytes 0x42
    // 0x30 give U+3042.
    for (char* p = outStart; p + 1 < outEnd; p += 2)
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
  };
  while (inLeft > 0) {
    char* callStart = in;
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    flush(buffer.data(), outPtr);
    if (result != static_cast<size_t>(-1)) break;
    // A full output buffer keeps what was written and goes on from where iconv stopped.
    if (errno == E2BIG) continue;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Most converters stop at the bad byte, but some (949) step over a bad
    // pair before reporting it, even at the text's end. Converting what this
    // call took again tells the two apart: when that fails too, the bad bytes
    // lie behind the stop and were skipped, so they count as one replacement.
    if (StepsOverBadBytes(cd, callStart, in, buffer)) {
      out.push_back(kReplacement);
      continue;
    }
    // An undefined or cut byte: replaced, and the walk goes on after it.
    unsigned value = static_cast<unsigned char>(*in);
    // In 1252, byte 0x81 becomes U+0081; elsewhere an undefined byte becomes U+FFFD.
    out.push_back(codePage == 1252 && Is1252Unassigned(value) ? static_cast<char16_t>(value) : kReplacement);
    ++in;
    --inLeft;
  }
  return out;
}

std::string EncodeWithIconv(std::u16string_view wide, int32_t codePage) {
  std::string out;
  iconv_t cd = tIconv.Get(codePage, false);
  std::string input;
  input.reserve(wide.size() * 2);
  // Builds the UTF-16LE bytes iconv reads, low byte first.
  for (char16_t c : wide) {
    input.push_back(static_cast<char>(c & 0xFF));
    input.push_back(static_cast<char>(c >> 8));
  }
  // Without a descriptor, ASCII passes through and every other unit becomes "?".
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char16_t c : wide) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buffer(wide.size() * 4 + 16, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), outPtr);
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A character the code page cannot hold becomes "?" (a surrogate pair
    // counts as one character).
    if (inLeft == 0) {
      out.push_back('?');
      break;
    }
    unsigned unit = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
    size_t skip = 2;
    if (inLeft < 2) skip = inLeft;
    // A high surrogate followed by a low one is skipped as one character, giving one "?" rather
    // than two.
    if (unit >= 0xD800 && unit < 0xDC00 && inLeft >= 4) {
      unsigned next = static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8);
      if (next >= 0xDC00 && next < 0xE000) skip = 4;
    }
    out.push_back(codePage == 1252 && Is1252Unassigned(unit) ? static_cast<char>(unit) : '?');
    in += skip;
    inLeft -= skip;
    // Resets the descriptor after a skip so no half-converted state carries into the rest.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// A ring of ten result slots; the first result goes to slot 1.
template <class Text>
struct ResultRing {
  std::array<Text, 10> slots;
  int32_t index = 0;
  Text& Next() {
    // The index advances before use, so the first result goes to slot 1. Slots fill in the order
    // 1..9, then 0; the eleventh result overwrites the first.
    index = (index + 1) % 10;
    return slots[index];
  }
};

thread_local ResultRing<std::u16string> tUtf8ToWide;
thread_local ResultRing<std::string> tWideToUtf8;
thread_local ResultRing<std::string> tWideToCodePage;
thread_local ResultRing<std::string> tUtf8ToCodePage;

}  // namespace

int32_t CodePageFromLocaleName(std::string_view localeName) {
  size_t dot = localeName.find('.');
  if (dot == std::string_view::npos) return 0;
  // strtol reads the leading digits. "ENU_USA.1252" gives 1252, and "jpn_jpn.abc" gives 0.
  std::string rest(localeName.substr(dot + 1));
  long value = std::strtol(rest.c_str(), nullptr, 10);
  // Negative or out-of-range values give 0, the default code page.
  if (value < 0 || value > 0x7FFFFFFF) return 0;
  return static_cast<int32_t>(value);
}

const char* GameLocaleName() {
  // Rows 7 to 9 lie inside the table but hold "", as an out-of-range row gives.
  if (gTextEncoding < 0 || gTextEncoding >= kLanguageTableRows) return "";
  return gLocaleNames[gTextEncoding];
}

std::u16string CodePageToWideText(std::string_view text, int32_t codePage) {
  text = UpToNul(text);
  codePage = EffectiveCodePage(codePage);
  if (codePage == kUtf8CodePage) return PlatformUtf8ToUtf16(text);
  return DecodeWithIconv(text, codePage);
}

std::string WideToCodePageText(std::u16string_view wide, int32_t codePage) {
  wide = UpToNul(wide);
  codePage = EffectiveCodePage(codePage);
  if (codePage == kUtf8CodePage) return PlatformUtf16ToUtf8(wide);
  return EncodeWithIconv(wide, codePage);
}

const std::u16string& Utf8ToWide(std::string_view utf8) {
  std::u16string& slot = tUtf8ToWide.Next();
  slot = PlatformUtf8ToUtf16(UpToNul(utf8));
  return slot;
}

const std::string& WideToUtf8(std::u16string_view wide) {
  std::string& slot = tWideToUtf8.Next();
  slot = PlatformUtf16ToUtf8(UpToNul(wide));
  return slot;
}

const std::string& WideToCodePage(std::u16string_view wide, std::string_view localeName) {
  wide = UpToNul(wide);
  // A lone byte-order mark is kept as it is. Only a mark followed by more text is dropped.
  if (wide.size() >= 2 && (wide[0] == 0xFEFF || wide[0] == 0xFFFE)) wide.remove_prefix(1);
  std::string& slot = tWideToCodePage.Next();
  slot = WideToCodePageText(wide, CodePageFromLocaleName(localeName));
  return slot;
}

std::string CodePageToUtf8(std::string_view text, int32_t* length, std::string_view localeName) {
  text = UpToNul(text);
  std::string result;
  // An empty text skips conversion, so no ring slot is taken.
  if (!text.empty()) {
    result = PlatformUtf16ToUtf8(CodePageToWideText(text, CodePageFromLocaleName(localeName)));
    // Cuts the result at any NUL the conversion produced.
    result = std::string(UpToNul(result));
  }
  if (length) *length = static_cast<int32_t>(result.size());
  return result;
}

const std::string& Utf8ToCodePage(std::string_view utf8, std::string_view localeName) {
  std::string& slot = tUtf8ToCodePage.Next();
  slot = WideToCodePageText(PlatformUtf8ToUtf16(UpToNul(utf8)), CodePageFromLocaleName(localeName));
  return slot;
}

std::string CodePageToUtf8KeepEscapes(std::string_view text, std::string_view localeName) {
  text = UpToNul(text);
  // A text without 0x01 converts in one piece.
  if (text.find('\x01') == std::string_view::npos) return CodePageToUtf8(text, nullptr, localeName);
  std::string out;
  out.reserve(text.size() * 4 + 2);
  std::string pending;
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] != '\x01') {
      pending.push_back(text[p++]);
      continue;
    }
    // Plain bytes collected since the last code are converted before the code is copied. This
    // keeps the codes out of the code page conversion.
    if (!pending.empty()) {
      out += CodePageToUtf8(pending, nullptr, localeName);
      pending.clear();
    }
    // A code: 0x01, its length byte L, then L - 1 bytes. A code cut by the
    // end of the text is copied as far as it goes.
    size_t length = p + 1 < text.size() ? static_cast<unsigned char>(text[p + 1]) : 0;
    // A length of 16 or more drops the work done so far and converts the whole text plainly.
    if (length >= 16) return CodePageToUtf8(text, nullptr, localeName);
    size_t take = std::min(length + 1, text.size() - p);
    out.append(text.substr(p, take));
    p += take;
  }
  if (!pending.empty()) out += CodePageToUtf8(pending, nullptr, localeName);
  return std::string(UpToNul(out));
}
