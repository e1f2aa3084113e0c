#include "presentation/text_escape_scan.h"

#include "presentation/text_codes.h"

namespace {

struct EscapeName {
  std::string_view name;  // after the backslash
  int32_t token;
};

// Every named escape. No name is a prefix of another that could match at
// the same place (each ends in "[" or is complete), so at most one matches.
constexpr EscapeName kEscapes[] = {
    {"v[", EscapeVariable},
    {"v1[", 11},
    {"v2[", 12},
    {"v3[", 13},
    {"v4[", 14},
    {"v5[", 15},
    {"v6[", 16},
    {"v7[", 17},
    {"v8[", 18},
    {"v9[", 19},
    {"s[", EscapeStringVariable},
    {"self[", EscapeSelf},
    {"cself[", EscapeCommonSelf},
    {"sys[", EscapeSystemVariable},
    {"sysS[", EscapeSystemString},
    {"udb[", EscapeUserDb},
    {"cdb[", EscapeVariableDb},
    {"sdb[", EscapeSystemDb},
    {"pic[", EscapePicture},
    {"c[", EscapeColor},
    {"font[", EscapeFont},
    {"f[", EscapeFontSize},
    {"m[", EscapeLineHeight},
    {"E", EscapeEdgeOn},
    {"N", EscapeEdgeOff},
    {"-[", EscapeNarrow},
    {"r[", EscapeRuby},
    {">", EscapeInstantStart},
    {"<", EscapeInstantEnd},
    {"sp[", EscapeSpeed},
    {".", EscapePause},
    {"!", EscapeWaitKey},
    {"^", EscapeAutoClose},
    {"space[", EscapeLineSpacing},
    {"i[", EscapeIcon},
    {"img[", EscapeImage},
    {"mx[", EscapeMoveX},
    {"my[", EscapeMoveY},
    {"A+", EscapeAntiAliasOn},
    {"A-", EscapeAntiAliasOff},
    {"ax[", EscapeSetX},
    {"ay[", EscapeSetY},
    {"iS[", EscapeIconS},
    {"cE[", EscapeEdgeColor},
    {"imgS[", EscapeImageS},
    {"wE[", EscapeEdgeWidth},
    {"cS[", EscapeShadowColor},
    {"isize[", EscapeIconSize},
    {"bx[", EscapeIndentX},
    {"f+[", EscapeFontSizeAdd},
    {"sh+", EscapeShadowOn},
    {"sh-", EscapeShadowOff},
};

// Characters that may start an escape after a backslash.
bool StartsEscape(char c) {
  switch (c) {
    case '!':
    case '-':
    case '.':
    case '<':
    case '>':
    case 'A':
    case 'E':
    case 'N':
    case '\\':
    case '^':
    case 'a':
    case 'b':
    case 'c':
    case 'f':
    case 'i':
    case 'm':
    case 'p':
    case 'r':
    case 's':
    case 'u':
    case 'v':
    case 'w': return true;
    default: return false;
  }
}

// The escape at a backslash (`rest` = the text after it); 0 when the
// characters do not complete one.
int32_t MatchEscape(std::string_view rest) {
  for (const EscapeName& e : kEscapes) {
    if (e.name[0] != rest[0] || rest.compare(0, e.name.size(), e.name) != 0) continue;
    // \v[n] and \pic[n] need a character after the "[".
    if ((e.token == EscapeVariable || e.token == EscapePicture) && rest.size() <= e.name.size()) return 0;
    return e.token;
  }
  return 0;
}

}  // namespace

std::string_view EscapeTokenName(int32_t token) {
  for (const EscapeName& e : kEscapes)
    if (e.token == token) return e.name;
  return {};
}

void ScanTextEscapes(std::string_view text, std::vector<int32_t>& tokens, std::vector<size_t>& positions,
                     uint8_t valuesOnly) {
  const auto record = [&](int32_t token, size_t at) {
    if (valuesOnly != 0 && !IsValueEscapeToken(token)) return;
    tokens.push_back(token);
    positions.push_back(at);
  };
  size_t i = 0;
  const size_t size = text.size();
  while (i < size) {
    const char c = text[i];
    if (c == kTextCodeStart) {
      i += TextCodeSpan(text, i);
      continue;
    }
    if (c == '\r') {
      record(EscapeCarriageReturn, i);
      ++i;
      continue;
    }
    if (c == '<' && i + 2 < size && text[i + 2] == '>' &&
        (text[i + 1] == 'L' || text[i + 1] == 'C' || text[i + 1] == 'R')) {
      record(text[i + 1] == 'L' ? EscapeAlignLeft : text[i + 1] == 'C' ? EscapeAlignCenter : EscapeAlignRight, i);
      i += 3;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= size || !StartsEscape(text[i + 1])) {
        record(EscapeLoneBackslash, i);
      } else if (text[i + 1] == '\\') {
        record(EscapeBackslashPair, i);
        i += 2;
        continue;
      } else if (int32_t token = MatchEscape(text.substr(i + 1)); token != 0) {
        record(token, i);
      }
      ++i;  // escapes nested in the brackets are found as the walk goes on
      continue;
    }
    i += TextCharBytes(text, i);
  }
}
