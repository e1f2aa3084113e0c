// Value escapes: variables of every set, strings, self variables, system
// variables and strings, Database cells and names, picture names.
#include <cstdint>
#include <string>

#include "data/database/database.h"
#include "presentation/game_pictures.h"
#include "presentation/text_escape_scan.h"
#include "presentation/text_escapes_internal.h"
#include "state/game_variables.h"

namespace {

// An escape's ID is the plain sum of its base and its numbers, taken modulo
// 2^32 as stored games expect: a number outside the escape's own block
// reaches whatever lies there (a literal, another range, nothing), and the
// variable store gives what it gives for that ID.
int32_t IdSum(int64_t sum) { return static_cast<int32_t>(static_cast<uint32_t>(sum)); }

std::string NumberAt(int32_t id) { return std::to_string(GetVariable(id)); }

// The text a simple value escape stands for, its number being n.
std::string SimpleValue(const TextEscapeOptions& options, int32_t token, int32_t n) {
  if (token >= EscapeVariable && token <= EscapeSpareVariableLast) {
    const int32_t set = token - EscapeVariable;
    return NumberAt(IdSum(int64_t{VariableSetIds.first} + int64_t{set} * 100000 + n));
  }
  switch (token) {
    case EscapeStringVariable: return GetStringVariable(IdSum(int64_t{StringVariableIds.first} + n));
    case EscapeSelf: {
      // Without a calling map event there is no self variable to read.
      if (options.mapEvent < 0) return "0";
      const int32_t id = IdSum(int64_t{MapSelfVariableIds.first} + int64_t{options.mapEvent} * 10 + n);
      gGameVariables.mapOverride = options.mapId;  // consumed by the read
      return NumberAt(id);
    }
    case EscapeCommonSelf: {
      const int32_t id = IdSum(int64_t{CommonSelfVariableIds.first} + int64_t{options.commonEvent} * 100 + n);
      const bool stringSlot = n >= kCommonSelfStringFirst && n < kCommonSelfStringFirst + kCommonSelfStringCount;
      return stringSlot ? GetStringVariable(id) : NumberAt(id);
    }
    case EscapeSystemVariable: return NumberAt(IdSum(int64_t{SystemVariableIds.first} + n));
    case EscapeSystemString: return GetStringVariable(IdSum(int64_t{SystemStringIds.first} + n));
    case EscapePicture: return GetPictureName(n);
    default: return {};
  }
}

void ExpandDatabaseEscape(EscapeExpansion& expansion, std::string& text, int32_t token, size_t pos) {
  Database& database = token == EscapeUserDb       ? gUserDatabase
                       : token == EscapeVariableDb ? gVariableDatabase
                                                   : gSystemDatabase;
  const int32_t base = token == EscapeUserDb       ? UserDbIds.first
                       : token == EscapeVariableDb ? VariableDbIds.first
                                                   : SystemDbIds.first;
  // The parts are separated by ":" found anywhere after the escape, as
  // authors' texts have always been read.
  int parts = 3;
  int32_t type = -1;
  int32_t data = -1;
  size_t lastAt = pos + 5;
  const size_t firstColon = text.find(':', pos);
  if (firstColon == std::string::npos) {
    parts = 1;
  } else {
    type = ReadEscapeNumber(text, pos + 5);
    const size_t secondColon = text.find(':', firstColon + 1);
    if (secondColon == std::string::npos) {
      parts = 2;
      lastAt = firstColon + 1;
    } else {
      data = ReadEscapeNumber(text, firstColon + 1);
      lastAt = secondColon + 1;
    }
  }
  const size_t close = text.find(']', std::min(lastAt, text.size()));
  if (close == std::string::npos) {
    ReportMissingBracket(token);
    return;  // the escape stays as written
  }
  const int32_t last = ReadEscapeNumber(text, lastAt);
  std::string value;
  if (parts == 1) {
    value = database.GetTypeName(last);
  } else if (parts == 2) {
    value = database.GetDataName(type, last, 0);
    expansion.secondPassDue = true;
  } else {
    const int32_t id = IdSum(int64_t{base} + int64_t{type} * 1000000 + int64_t{data} * 100 + last);
    value = GetStringVariable(id);
    if (value == kNoStringText) {
      value = NumberAt(id);
    } else {
      expansion.secondPassDue = true;
    }
  }
  text.replace(pos, close - pos + 1, value);
}

}  // namespace

void ExpandValueEscape(EscapeExpansion& expansion, std::string& text, int32_t token, size_t pos) {
  if (token == EscapeUserDb || token == EscapeVariableDb || token == EscapeSystemDb) {
    ExpandDatabaseEscape(expansion, text, token, pos);
    return;
  }
  const size_t numberAt = pos + 1 + EscapeTokenName(token).size();
  size_t close = text.find(']', pos);
  if (close == std::string::npos) {
    ReportMissingBracket(token);
    close = pos + 1;
  }
  const std::string value = SimpleValue(expansion.options, token, ReadEscapeNumber(text, numberAt));
  text.replace(pos, close - pos + 1, value);
}
