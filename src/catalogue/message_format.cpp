// FormatText: printf-style conversions over typed arguments. The format text
// is parsed here; snprintf only ever sees a format built from one parsed
// conversion, with a numeric argument of the matching type.
#include "catalogue/message_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// ReadField clamps at every digit, so a field never overflows int32 and no pattern handed to
// snprintf carries a width or precision above 1024.
constexpr int32_t kMaxFieldSize = 1024;

enum class Length { Default, Char, Short, Long64 };

// A width or precision of -1 means not given, and AppendPrintf then leaves it out of the pattern;
// type stays 0 until a parse succeeds.
struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alternate = false;
  int32_t width = -1;
  int32_t precision = -1;
  Length length = Length::Default;
  char type = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits at `pos`, capped at kMaxFieldSize.
int32_t ReadField(std::string_view text, size_t& pos) {
  int32_t value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    // Clamping inside the loop keeps value*10 below 10250. For "99999" the value runs 9, 99, 999,
    // then 1024, and stays 1024.
    value = std::min<int32_t>(kMaxFieldSize, value * 10 + (text[pos] - '0'));
    ++pos;
  }
  return value;
}

// Parses the conversion that starts after a '%' at `pos`. On success `pos`
// is past the conversion character; on failure it is past the character that
// could not be read (or at the end of the text).
bool ParseConversion(std::string_view text, size_t& pos, Conversion& conv) {
  // Flags may repeat and come in any order: "%-0+5d" sets left, zero and plus.
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '-')
      conv.left = true;
    else if (c == '+')
      conv.plus = true;
    else if (c == ' ')
      conv.space = true;
    else if (c == '0')
      conv.zero = true;
    else if (c == '#')
      conv.alternate = true;
    else
      break;
  }
  // Every '0' is taken as a flag above, so a width starts at a nonzero digit: "%05d" gives the
  // zero flag and width 5.
  if (pos < text.size() && IsDigit(text[pos])) conv.width = ReadField(text, pos);
  // A lone dot gives precision 0, as in printf: "%.f" prints no decimals.
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    conv.precision = ReadField(text, pos);
  }
  // Longer lengths are tested first ("hh" before "h", "ll" before "l", "I64"/"I32" before "I").
  // "l", "I32" and "I" are consumed but keep Length::Default, so they mean 32 bits.
  if (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("hh")) {
      conv.length = Length::Char;
      pos += 2;
    } else if (rest.starts_with("h")) {
      conv.length = Length::Short;
      pos += 1;
    } else if (rest.starts_with("ll")) {
      conv.length = Length::Long64;
      pos += 2;
    } else if (rest.starts_with("l")) {
      pos += 1;
    } else if (rest.starts_with("I64")) {
      conv.length = Length::Long64;
      pos += 3;
    } else if (rest.starts_with("I32")) {
      pos += 3;
    } else if (rest.starts_with("I")) {
      pos += 1;
    }
  }
  // A '%' at the end of the text, as in "50%", fails with pos at the end, and FormatText copies
  // the "%" unchanged.
  if (pos >= text.size()) return false;
  // pos moves past the type character even when it is rejected, so "%n" is copied whole and
  // parsing resumes after it.
  const char type = text[pos++];
  switch (type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
    case 's':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    // '%' is accepted after flags and a width too: "%5%" writes one percent sign and takes no
    // argument.
    case '%': conv.type = type; return true;
    default: return false;
  }
}

// The number a text begins with, after leading blanks.
std::string_view NumberText(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  text.remove_prefix(start);
  // from_chars rejects leading blanks and '+', so both are stripped here; a '-' is left for
  // from_chars to read.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  return text;
}

int64_t TextToInteger(std::string_view text) {
  const std::string_view digits = NumberText(text);
  int64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow from_chars leaves value untouched, so the sign picks the limit:
  // "-99999999999999999999" gives INT64_MIN.
  if (result.ec == std::errc::result_out_of_range) {
    return !digits.empty() && digits[0] == '-' ? std::numeric_limits<int64_t>::min()
                                               : std::numeric_limits<int64_t>::max();
  }
  // A text with no leading digits ("abc", "") gives 0; trailing text is ignored, so "12px" gives
  // 12.
  return result.ec == std::errc() ? value : 0;
}

double TextToDouble(std::string_view text) {
  const std::string_view digits = NumberText(text);
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An out-of-range text gives 0.0 here, while TextToInteger gives a limit.
  return result.ec == std::errc() ? value : 0.0;
}

int64_t DoubleToInteger(double value) {
  if (std::isnan(value)) return 0;
  // The literal rounds to 2^63 as a double, so >= catches every value the cast below cannot hold;
  // the lower bound -2^63 is exact.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  // The cast truncates toward zero: -2.7 gives -2.
  return static_cast<int64_t>(value);
}

int64_t ArgInteger(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::Int: return arg.i;
    case FormatArg::Kind::Double: return DoubleToInteger(arg.d);
    case FormatArg::Kind::Text: return TextToInteger(arg.s);
  }
  return 0;
}

double ArgDouble(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::Int: return static_cast<double>(arg.i);
    case FormatArg::Kind::Double: return arg.d;
    case FormatArg::Kind::Text: return TextToDouble(arg.s);
  }
  return 0;
}

// Runs snprintf on a format built from `conv` alone (never from caller text).
template <class Value>
void AppendPrintf(std::string& out, const Conversion& conv, const char* length, char type, Value value) {
  // The pattern comes only from parsed fields: left, width 5, "ll" and 'd' give "%-5lld".
  std::string pattern = "%";
  if (conv.left) pattern += '-';
  if (conv.plus) pattern += '+';
  if (conv.space) pattern += ' ';
  if (conv.zero) pattern += '0';
  if (conv.alternate) pattern += '#';
  if (conv.width >= 0) pattern += std::to_string(conv.width);
  if (conv.precision >= 0) pattern += '.' + std::to_string(conv.precision);
  pattern += length;
  pattern += type;
  // The first call only measures. The second writes needed bytes plus the terminator, and only
  // needed bytes are appended. A result of zero or less appends nothing.
  const int needed = std::snprintf(nullptr, 0, pattern.c_str(), value);
  if (needed <= 0) return;
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), value);
  out.append(buffer.data(), static_cast<size_t>(needed));
}

void AppendSigned(std::string& out, Conversion conv, int64_t value) {
  switch (conv.length) {
    // The value wraps to the length's size before printing as long long: 300 with "%hhd" gives 44,
    // and 4294967295 with "%d" gives -1.
    case Length::Char: value = static_cast<int8_t>(static_cast<uint8_t>(value)); break;
    case Length::Short: value = static_cast<int16_t>(static_cast<uint16_t>(value)); break;
    case Length::Default: value = static_cast<int32_t>(static_cast<uint32_t>(value)); break;
    case Length::Long64: break;
  }
  conv.alternate = false;
  AppendPrintf(out, conv, "ll", 'd', static_cast<long long>(value));
}

void AppendUnsigned(std::string& out, Conversion conv, int64_t value) {
  // Masking gives the two's-complement bits at that size: -1 with "%x" gives "ffffffff", and with
  // "%llx" sixteen f's.
  uint64_t bits = static_cast<uint64_t>(value);
  switch (conv.length) {
    case Length::Char: bits &= 0xFFu; break;
    case Length::Short: bits &= 0xFFFFu; break;
    case Length::Default: bits &= 0xFFFFFFFFu; break;
    case Length::Long64: break;
  }
  // '+' and ' ' belong to signed conversions only. '#' stays for x, X and o (the 0x prefix or
  // leading 0) and is dropped for u.
  conv.plus = conv.space = false;
  if (conv.type == 'u') conv.alternate = false;
  AppendPrintf(out, conv, "ll", conv.type, static_cast<unsigned long long>(bits));
}

void AppendUtf8(std::string& out, uint32_t code) {
  // NUL, surrogates and codes above U+10FFFF become U+FFFD; a negative argument such as -1 arrives
  // as 0xFFFFFFFF and lands here.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // Two-byte form: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<uint8_t>(text[0]);
  size_t length = 1;
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  // A continuation or ASCII lead byte counts as 1. The min keeps a cut-off sequence inside the
  // text: "\xE3\x81" gives 2.
  return std::min(length, text.size());
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 character.
std::string_view CutText(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void AppendPadded(std::string& out, const Conversion& conv, std::string_view text) {
  // Width counts bytes, not characters, and the padding is always spaces; the '0' flag has no
  // effect on %s and %c.
  const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
  const size_t pad = width > text.size() ? width - text.size() : 0;
  if (!conv.left) out.append(pad, ' ');
  out.append(text);
  if (conv.left) out.append(pad, ' ');
}

std::string ArgText(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::Text: return std::string(arg.s);
    case FormatArg::Kind::Int: return std::to_string(arg.i);
    case FormatArg::Kind::Double: {
      std::string text;
      // Doubles use plain "%g": 3.5 gives "3.5", and 1e20 gives "1e+20".
      AppendPrintf(text, Conversion{}, "", 'g', arg.d);
      return text;
    }
  }
  return {};
}

void AppendConversion(std::string& out, const Conversion& conv, const FormatArg& arg) {
  switch (conv.type) {
    case 'd':
    case 'i': AppendSigned(out, conv, ArgInteger(arg)); break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': AppendUnsigned(out, conv, ArgInteger(arg)); break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
      Conversion floating = conv;
      // No length goes into the pattern, so "%lf" and "%I64f" format the double like "%f".
      AppendPrintf(out, floating, "", conv.type, ArgDouble(arg));
      break;
    }
    case 'c': {
      std::string character;
      if (arg.kind == FormatArg::Kind::Text) {
        // A text argument gives its first UTF-8 character, and an empty text gives an empty one
        // that is still padded.
        character.assign(arg.s.substr(0, Utf8SequenceLength(arg.s)));
      } else {
        AppendUtf8(character, static_cast<uint32_t>(ArgInteger(arg)));
      }
      AppendPadded(out, conv, character);
      break;
    }
    case 's': {
      const std::string text = ArgText(arg);
      std::string_view shown = text;
      // Precision cuts only %s; %c ignores it.
      if (conv.precision >= 0) shown = CutText(shown, static_cast<size_t>(conv.precision));
      AppendPadded(out, conv, shown);
      break;
    }
  }
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

std::string FormatText(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  // The reservation is only a size hint: the format's length plus 16 bytes per argument.
  out.reserve(format.size() + 16 * args.size());
  auto next = args.begin();
  size_t pos = 0;
  while (pos < format.size()) {
    const size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, percent - pos));
    size_t end = percent + 1;
    Conversion conv;
    const bool readable = ParseConversion(format, end, conv);
    // "%%" writes one percent sign and leaves the argument cursor where it is.
    if (readable && conv.type == '%') {
      out += '%';
    } else if (!readable || next == args.end()) {
      // The raw conversion is copied: "%d" with no arguments left stays "%d", and "%n" stays "%n".
      out.append(format.substr(percent, end - percent));
    } else {
      AppendConversion(out, conv, *next++);
    }
    // end always lies past the '%', so each pass moves forward and the loop ends.
    pos = end;
  }
  return out;
}
