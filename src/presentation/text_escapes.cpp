/*
 * Expands an event text's escapes in place and returns it. ExpandTextEscapes first cuts off a
 * leading "@<number>" line when asked, then wraps the text in the optional prefix and suffix. It
 * then scans with ScanTextEscapes and hands each token, last to first, to ExpandToken. ExpandToken
 * drops carriage returns, swaps plain escapes for bare codes, and passes value escapes and \pic to
 * ExpandValueEscape. Bracketed format escapes read their number with ReadEscapeNumber and become a
 * code from NumberedCode. A second scan-and-replace pass runs only when a value escape sets
 * secondPassDue, so escapes inside inserted values are expanded once more.
 */
#include "presentation/text_escapes.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "presentation/text_codes.h"
#include "presentation/text_escape_scan.h"
#include "presentation/text_escapes_internal.h"
#include "state/game_variables.h"
#include "state/shell_values.h"

namespace {

// The variable ID that TakeAtLine writes the @-line's number to, including the 0 stored when the
// line is rejected.
constexpr int32_t kAtLineVariable = 9000000;
// An @ line of up to this many characters, after the "@", has its number read; a longer one is
// reported and gives 0.
constexpr size_t kAtLineMaxCharacters = 9;

// One message per bracketed escape; some escapes share one (\v1[ to \v9[, the three Database
// escapes, \i[ and \iS[). Null for escapes without brackets, so ReportMissingBracket reports
// nothing for them.
const char* MissingBracketMessage(int32_t token) {
  if (token == EscapeVariable) return "エラー：\\v[の「]」が見つかりません";
  if (token > EscapeVariable && token <= EscapeSpareVariableLast) return "エラー：\\v?の「]」が見つかりません";
  switch (token) {
    case EscapeStringVariable: return "エラー：\\sの「]」が見つかりません";
    case EscapeSelf: return "エラー：\\selfの「]」が見つかりません";
    case EscapeCommonSelf: return "エラー：\\cselfの「]」が見つかりません";
    case EscapeSystemVariable: return "エラー：\\sysの「]」が見つかりません";
    case EscapeSystemString: return "エラー：\\sysSの「]」が見つかりません";
    case EscapeUserDb:
    case EscapeVariableDb:
    case EscapeSystemDb: return "エラー：\\?dbの「]」が見つかりません";
    case EscapePicture: return "エラー：\\pic[の「]」が見つかりません";
    case EscapeColor: return "エラー：\\cの「]」が見つかりません";
    case EscapeFont: return "エラー：\\fontの「]」が見つかりません";
    case EscapeFontSize: return "エラー：\\fの「]」が見つかりません";
    case EscapeLineHeight: return "エラー：\\mの「]」が見つかりません";
    case EscapeNarrow: return "エラー：\\-の「]」が見つかりません";
    case EscapeSpeed: return "エラー：\\spの「]」が見つかりません";
    case EscapeLineSpacing: return "エラー：\\spaceの「]」が見つかりません";
    case EscapeIcon:
    case EscapeIconS: return "エラー：\\iの「]」が見つかりません";
    case EscapeMoveX: return "エラー：\\mxの「]」が見つかりません";
    case EscapeMoveY: return "エラー：\\myの「]」が見つかりません";
    case EscapeSetX: return "エラー：\\axの「]」が見つかりません";
    case EscapeSetY: return "エラー：\\ayの「]」が見つかりません";
    case EscapeEdgeWidth: return "エラー：\\wE[の「]」が見つかりません";
    case EscapeEdgeColor: return "エラー：\\cE[の「]」が見つかりません";
    case EscapeShadowColor: return "エラー：\\cS[の「]」が見つかりません";
    case EscapeIconSize: return "エラー：\\isize[の「]」が見つかりません";
    case EscapeIndentX: return "エラー：\\bx[の「]」が見つかりません";
    case EscapeFontSizeAdd: return "エラー：\\f+[の「]」が見つかりません";
    default: return nullptr;
  }
}

// Escapes replaced by a code without a number: (token, replaced characters, kind).
struct PlainEscape {
  int32_t token;
  int32_t length;
  TextCodeKind kind;
};
// The length is the characters the code replaces. For \r[, \img[ and \imgS[ it stops after the
// "[", so the bracket's contents stay as the ordinary text that follows those codes.
constexpr PlainEscape kPlainEscapes[] = {
    {EscapeBackslashPair, 2, TextCodeBackslash},
    {EscapeLoneBackslash, 1, TextCodeBackslash},
    {EscapeEdgeOn, 2, TextCodeEdgeOn},
    {EscapeEdgeOff, 2, TextCodeEdgeOff},
    {EscapeRuby, 3, TextCodeRuby},
    {EscapeInstantStart, 2, TextCodeInstantStart},
    {EscapeInstantEnd, 2, TextCodeInstantEnd},
    {EscapePause, 2, TextCodePause},
    {EscapeWaitKey, 2, TextCodeWaitKey},
    {EscapeAutoClose, 2, TextCodeAutoClose},
    {EscapeAlignLeft, 3, TextCodeAlignLeft},
    {EscapeAlignCenter, 3, TextCodeAlignCenter},
    {EscapeAlignRight, 3, TextCodeAlignRight},
    {EscapeImage, 5, TextCodeImage},
    {EscapeImageS, 6, TextCodeImageS},
    {EscapeAntiAliasOn, 3, TextCodeAntiAliasOn},
    {EscapeAntiAliasOff, 3, TextCodeAntiAliasOff},
    {EscapeShadowOn, 4, TextCodeShadowOn},
    {EscapeShadowOff, 4, TextCodeShadowOff},
};

// The code of a bracketed format escape for its number n (clamped and
// reported here as each escape asks); kind 0 for a token that is none.
std::string NumberedCode(int32_t token, int32_t n) {
  // Kinds missing from this switch fall to the default and give an empty string, so the escape is
  // removed without a code.
  switch (token) {
    case EscapeColor:
      // Only values above 9999 are reported; negative colours are clamped to 0 without a report.
      if (n > 9999) {
        ReportError(1, GetMessageText("エラー：\\cの[]内は9999以下までしか受け付けません"),
                    FormatText(GetMessageText("指定色 > %d"), {n}), ErrorLocationText());
      }
      return TextCodeWithValue(TextCodeColor, std::clamp(n, 0, 9999));
    case EscapeFont:
      // An out-of-range slot is reported and clamped, so no slot byte can
      // be a NUL or a start byte inside the text.
      if (n < 0 || n > 3) ReportError(1, GetMessageText("エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "", "");
      return TextCodeWithValue(TextCodeFont, std::clamp(n, 0, 3));
    case EscapeFontSize: return TextCodeWithValue(TextCodeFontSize, std::clamp(n, 2, 999));
    // The upper bound is at least 1, so a screen width of 0 still leaves a valid range of 1..1.
    case EscapeLineHeight: return TextCodeWithValue(TextCodeLineHeight, std::clamp(n, 1, std::max(1, gScreenWidth)));
    case EscapeNarrow:
      // Out-of-range narrowing is reported only during test play, but it is clamped either way.
      if ((n < -100 || n > 100) && gTestPlay != 0) {
        ReportError(1, GetMessageText("エラー：\\-の数値が-100～100の範囲を超えています"), std::to_string(n),
                    ErrorLocationText());
      }
      return TextCodeWithValue(TextCodeNarrow, std::clamp(n, -100, 100));
    // Zero or a negative speed gives 65535; anything else is capped at 60000. For example, \sp[0]
    // gives 65535 and \sp[70000] gives 60000.
    case EscapeSpeed: return TextCodeWithValue(TextCodeSpeed, n <= 0 ? 65535 : std::min(n, 60000));
    case EscapeLineSpacing: return TextCodeWithValue(TextCodeLineSpacing, std::clamp(n, -1000, 1000));
    case EscapeIcon: return TextCodeWithValue(TextCodeIcon, std::clamp(n, 0, 9999));
    case EscapeIconS: return TextCodeWithValue(TextCodeIconS, std::clamp(n, 0, 9999));
    case EscapeMoveX: return TextCodeWithValue(TextCodeMoveX, std::clamp(n, -5000, 5000));
    case EscapeMoveY: return TextCodeWithValue(TextCodeMoveY, std::clamp(n, -5000, 5000));
    case EscapeSetX: return TextCodeWithValue(TextCodeSetX, std::clamp(n, -5000, 5000));
    case EscapeSetY: return TextCodeWithValue(TextCodeSetY, std::clamp(n, -5000, 5000));
    case EscapeIndentX: return TextCodeWithValue(TextCodeIndentX, std::clamp(n, -5000, 5000));
    case EscapeFontSizeAdd: return TextCodeWithValue(TextCodeFontSizeAdd, std::clamp(n, -5000, 5000));
    case EscapeEdgeColor: return TextCodeWithValue(TextCodeEdgeColor, std::clamp(n, -1, 9999));
    case EscapeShadowColor: return TextCodeWithValue(TextCodeShadowColor, std::clamp(n, -1, 9999));
    case EscapeEdgeWidth: return TextCodeWithValue(TextCodeEdgeWidth, std::clamp(n, 1, 5));
    case EscapeIconSize: return TextCodeWithValue(TextCodeIconSize, std::clamp(n, 0, 999));
    default: return {};
  }
}

void ExpandToken(EscapeExpansion& expansion, std::string& text, int32_t token, size_t pos) {
  if (token == EscapeCarriageReturn) {
    text.erase(pos, 1);
    return;
  }
  for (const PlainEscape& plain : kPlainEscapes) {
    if (plain.token == token) {
      text.replace(pos, static_cast<size_t>(plain.length), TextCode(plain.kind));
      return;
    }
  }
  // The picture escape is not a value token in IsValueEscapeToken, but it is replaced by text like
  // one.
  if (IsValueEscapeToken(token) || token == EscapePicture) {
    ExpandValueEscape(expansion, text, token, pos);
    return;
  }
  // A bracketed format escape.
  const size_t numberAt = pos + 1 + EscapeTokenName(token).size();
  // This is the first "]" after the backslash. Because nested escapes were already replaced, a "]"
  // of an inner escape is gone by now. For "\c[5]" at 0, numberAt is 0 + 1 + 2 = 3 and close is 4,
  // so all five bytes become the code.
  size_t close = text.find(']', pos);
  if (close == std::string::npos) {
    ReportMissingBracket(token);
    // The number is still read from numberAt, so the code keeps whatever value follows the "[",
    // and the rest of the name stays in the text.
    close = pos + 1;  // only the backslash and the escape's first letter go
  }
  const std::string code = NumberedCode(token, ReadEscapeNumber(text, numberAt));
  text.replace(pos, close - pos + 1, code);
}

// The "@<number>" first line of a message: cut off, its number stored.
void TakeAtLine(std::string& text) {
  // With no line break the text is only the @ line, so the whole message is dropped and no number
  // is stored.
  const size_t lineEnd = text.find('\n');
  if (lineEnd == std::string::npos) {
    text.clear();
    return;
  }
  // The limit counts characters, so a line of a few full-width characters
  // is read like one of as many ASCII characters.
  const std::string_view line = std::string_view(text).substr(1, lineEnd - 1);
  size_t characters = 0;
  // Counting stops once it passes the limit, so the count is at most 10 however long the line is.
  for (size_t at = 0; at < line.size() && characters <= kAtLineMaxCharacters; at += TextCharBytes(line, at))
    ++characters;
  int32_t number = 0;
  if (characters <= kAtLineMaxCharacters) {
    number = ReadEscapeNumber(line, 0);
  } else {
    ReportError(1, GetMessageText("＠後に数字だけでなく、文字が入っている可能性があります"), "", "");
  }
  SetVariable(kAtLineVariable, number);
  text.erase(0, lineEnd + 1);
}

}  // namespace

// Blanks are a space and \t through \r. Text after the digits is ignored, so "12abc" gives 12 and
// "abc" gives 0.
int32_t ReadEscapeNumber(std::string_view text, size_t pos) {
  size_t i = pos;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Capping at 2^31 on each step keeps value * 10 inside int64. A negative 2^31 then lands
    // exactly on INT32_MIN, while "+99999999999" saturates to INT32_MAX.
    value = std::min(kLimit, value * 10 + (text[i] - '0'));
    ++i;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ReportMissingBracket(int32_t token) {
  if (const char* message = MissingBracketMessage(token))
    ReportError(1, GetMessageText(message), ErrorLocationText(), "");
}

std::string ExpandTextEscapes(const TextEscapeOptions& options, std::string text) {
  // The @ line is checked before wrapping, so a prefix cannot hide it and the suffix is never part
  // of it.
  if (options.atPrefix != 0 && !text.empty() && text[0] == '@') TakeAtLine(text);
  if (options.wrap != 0) {
    text =
        (options.prefix ? *options.prefix : std::string()) + text + (options.suffix ? *options.suffix : std::string());
  }
  EscapeExpansion expansion{options};
  std::vector<int32_t> tokens;
  std::vector<size_t> positions;
  for (int pass = 1; pass <= 2; ++pass) {
    // There are at most two passes, so escapes that appear in values inserted by the second pass
    // stay as written.
    if (pass == 2 && !expansion.secondPassDue) break;
    tokens.clear();
    positions.clear();
    // With valuesOnly, only value escapes are recorded, so format escapes, backslashes, carriage
    // returns and \pic all stay as written.
    ScanTextEscapes(text, tokens, positions, options.valuesOnly);
    // Last to first: a replacement changes only text at or after its own
    // position, and a nested escape is replaced before its outer one reads
    // its number.
    for (size_t k = tokens.size(); k-- > 0;) ExpandToken(expansion, text, tokens[k], positions[k]);
  }
  return text;
}
