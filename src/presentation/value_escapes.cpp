// Value escapes: variables of every set, strings, self variables, system
// variables and strings, Database cells and names, picture names.
#include <optional>

#include "data/database.h"
#include "presentation/game_pictures.h"
#include "presentation/text_escape_scan.h"
#include "presentation/text_escapes_internal.h"
#include "state/game_variables.h"

namespace {

// The number read as an error value when an ID cannot be formed.
constexpr int32_t kErrorNumber = -1;

std::string NumberAt(std::optional<int32_t> id) {
  return std::to_string(id ? GetVariable(*id) : kErrorNumber);
}

std::string StringAt(std::optional<int32_t> id) { return id ? GetStringVariable(*id) : std::string(kNoStringText); }

// The text a simple value escape stands for, its number being n. IDs are
// formed in 64 bits; a field out of range is reported where it is formed.
std::string SimpleValue(const TextEscapeOptions& options, int32_t token, int32_t n) {
  if (token >= EscapeVariable && token <= EscapeSpareVariableLast) {
    // \v[n] reaches the whole variable-set range as its sum always did;
    // the number of a spare set (\v1 .. \v9) stays within its own set.
    const int32_t set = token - EscapeVariable;
    const int32_t first = VariableSetIds.first + set * 100000;
    const VariableIdRange range = set == 0 ? VariableSetIds : VariableIdRange{first, first + 99999};
    return NumberAt(ComposeIdInRange(range, n));
  }
  switch (token) {
    case EscapeStringVariable: return StringAt(ComposeIdInRange(StringVariableIds, n));
    case EscapeSelf: {
      // Without a calling map event there is no self variable to read.
      if (options.mapEvent < 0) return "0";
      const std::optional<int32_t> id = ComposeMapSelfId(options.mapEvent, n);
      if (!id) return std::to_string(kErrorNumber);
      gGameVariables.mapOverride = options.mapId;  // consumed by the read
      return std::to_string(GetVariable(*id));
    }
    case EscapeCommonSelf: {
      const std::optional<int32_t> id = ComposeCommonSelfId(options.commonEvent, n);
      const bool stringSlot = n >= kCommonSelfStringFirst && n < kCommonSelfStringFirst + kCommonSelfStringCount;
      return stringSlot ? StringAt(id) : NumberAt(id);
    }
    case EscapeSystemVariable: return NumberAt(ComposeIdInRange(SystemVariableIds, n));
    case EscapeSystemString: return StringAt(ComposeIdInRange(SystemStringIds, n));
    case EscapePicture: return GetPictureName(n);
    default: return {};
  }
}

void ExpandDatabaseEscape(EscapeExpansion& expansion, std::string& text, int32_t token, size_t pos) {
  Database& database = token == EscapeUserDb ? gUserDatabase : token == EscapeVariableDb ? gVariableDatabase : gSystemDatabase;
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
    const std::optional<int32_t> id = ComposeDatabaseCellId(base, type, data, last);
    if (!id) {
      value = std::to_string(kErrorNumber);
    } else {
      value = GetStringVariable(*id);
      if (value == kNoStringText) {
        value = std::to_string(GetVariable(*id));
      } else {
        expansion.secondPassDue = true;
      }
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
