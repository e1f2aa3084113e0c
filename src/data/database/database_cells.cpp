// Cell access, counts and names of a Database. Reads never fail outright:
// every bad number gives a fixed result, and only GetNumber and GetString
// report (setting gDbErrorFlag). Writes check their ranges and return false.
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"

namespace {

// GetString returns this for every failed read except one: a read past the rows of a string item
// in the variable Database, which gives an empty text instead.
constexpr const char* kErrorText = "<<ERROR>>";
// GetDataName adds one to depth on each hop through nameSource 2 or 10000+t. A chain of references
// that loops back therefore ends in "×LoopError" once depth passes 50.
constexpr int32_t kMaxNameDepth = 50;

// Negative indexes fail before the cast, so -1 never wraps to a huge size_t. The int32_t overload
// serves RowCount and TextCount.
bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }
bool InRange(int32_t index, int32_t size) { return index >= 0 && index < size; }

// The number cell of row d (in range) for an item kind; nullptr when the
// kind is no number kind or the rows are shorter than the kind says.
int32_t* NumberCell(DbTypeData& type, int32_t d, int32_t kind) {
  if (!IsDbNumberKind(kind)) return nullptr;
  // DbTypeData::NumberCell checks both d and the offset. For example, kind 1005 with 3 number
  // cells per row gives offset 5 and so null.
  return type.NumberCell(d, kind - kDbNumberKindFirst);
}

// The text cell index of an item kind; -1 when the kind is no string kind
// or the rows are shorter than the kind says.
int32_t TextIndex(const DbTypeData& type, int32_t kind) {
  if (!IsDbStringKind(kind)) return -1;
  int32_t index = kind - kDbStringKindFirst;
  // For example, kind 2003 gives index 3, which becomes -1 when TextCount() is 2.
  return index < type.TextCount() ? index : -1;
}

std::string NoDataText() { return GetMessageText("×NoData"); }

}  // namespace

std::string Database::DisplayName() const {
  switch (kind) {
    case 0: return GetMessageText("ユーザDB");
    case 1: return GetMessageText("可変DB");
    case 2: return GetMessageText("システムDB");
    default: return "Error DB";
  }
}

int32_t Database::ItemDefault(int32_t t, int32_t i) const {
  // Defaults come from the .project definition, not the .dat. GetNumber uses them for reads past
  // the last row.
  if (!InRange(t, types.size())) return 0;
  const std::vector<int32_t>& defaults = types[static_cast<size_t>(t)].itemDefaults;
  return InRange(i, defaults.size()) ? defaults[static_cast<size_t>(i)] : 0;
}

bool Database::ReportEmptyVariableDb() const {
  // Only the variable Database (kind 1) with no types at all counts as empty. Other kinds with no
  // types fall through to the ordinary range checks.
  if (kind != 1 || !typeData.empty()) return false;
  ReportError(
      1, GetMessageText("【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
      GetMessageText("※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません"),
      ErrorLocationText());
  gDbErrorFlag = 1;
  return true;
}

int32_t Database::GetDataCount(int32_t t) const {
  // -1 tells a missing type apart from a type with no rows, unlike GetItemCount's 0.
  if (!InRange(t, typeData.size())) return -1;
  return typeData[static_cast<size_t>(t)].RowCount();
}

int32_t Database::GetItemCount(int32_t t) const {
  if (!InRange(t, typeData.size())) return 0;
  return static_cast<int32_t>(typeData[static_cast<size_t>(t)].itemKinds.size());
}

namespace {

// The outcome of the checks that GetNumber and GetString share.
enum class CellCheck { Found, BadType, PastRows, BadItem };

// Runs the shared checks in their order, reporting as it goes.
CellCheck CheckCell(const Database& db, int32_t t, int32_t d, int32_t i, const std::string& displayName) {
  // The checks run in order type, row, item. A bad type therefore hides a bad row, and a bad row
  // hides a bad item.
  if (!InRange(t, db.typeData.size())) {
    ReportError(
        1, FormatText(GetMessageText("【%s】エラー：存在しないタイプ番号 %d を読みに行っています"), {displayName, t}),
        ErrorLocationText(), "");
    gDbErrorFlag = 1;
    return CellCheck::BadType;
  }
  const DbTypeData& type = db.typeData[static_cast<size_t>(t)];
  if (!InRange(d, type.RowCount())) {
    // In the variable Database a read past the rows is silent and leaves gDbErrorFlag alone; the
    // caller falls back to a default.
    if (db.kind != 1) {
      ReportError(1,
                  FormatText(GetMessageText("【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"),
                             {displayName, t, d}),
                  ErrorLocationText(), "");
      gDbErrorFlag = 1;
    }
    return CellCheck::PastRows;
  }
  if (!InRange(i, type.itemKinds.size())) {
    ReportError(1, GetMessageText("エラー：存在しない内容番号を読みに行っています"),
                FormatText(GetMessageText("【%s】タイプ %d データ番号%d 項目%d(Max%d種)"),
                           {displayName, t, d, i, static_cast<int32_t>(type.itemKinds.size())}),
                ErrorLocationText());
    gDbErrorFlag = 1;
    return CellCheck::BadItem;
  }
  return CellCheck::Found;
}

}  // namespace

int32_t Database::GetNumber(int32_t t, int32_t d, int32_t i) {
  if (ReportEmptyVariableDb()) return 0;
  // The display name is looked up only when a report needs it.
  bool typeOk = InRange(t, typeData.size());
  bool rowOk = typeOk && InRange(d, typeData[static_cast<size_t>(t)].RowCount());
  bool itemOk = rowOk && InRange(i, typeData[static_cast<size_t>(t)].itemKinds.size());
  if (!itemOk) {
    switch (CheckCell(*this, t, d, i, DisplayName())) {
      // For example, if type 2 has 5 rows, reading row 7 item 1 gives itemDefaults[1], or 0 when
      // there is none. Other kinds report first but still return that default.
      case CellCheck::PastRows: return ItemDefault(t, i);
      default: return 0;
    }
  }
  DbTypeData& type = typeData[static_cast<size_t>(t)];
  int32_t* cell = NumberCell(type, d, type.itemKinds[static_cast<size_t>(i)]);
  // An item in range whose kind has no number cell (a string item, say) reads as 0 without any
  // report.
  return cell != nullptr ? *cell : 0;
}

std::string Database::GetString(int32_t t, int32_t d, int32_t i, std::string* copyTo) {
  if (ReportEmptyVariableDb()) return kErrorText;
  bool typeOk = InRange(t, typeData.size());
  bool rowOk = typeOk && InRange(d, typeData[static_cast<size_t>(t)].RowCount());
  bool itemOk = rowOk && InRange(i, typeData[static_cast<size_t>(t)].itemKinds.size());
  if (!itemOk) {
    CellCheck check = CheckCell(*this, t, d, i, DisplayName());
    // A variable-Database string item past the rows gives an empty text. Every other failure,
    // including past rows in the other Databases, gives kErrorText.
    if (check == CellCheck::PastRows && kind == 1) {
      const DbTypeData& type = typeData[static_cast<size_t>(t)];
      bool stringItem = InRange(i, type.itemKinds.size()) && IsDbStringKind(type.itemKinds[static_cast<size_t>(i)]);
      return stringItem ? std::string() : std::string(kErrorText);
    }
    return kErrorText;
  }
  DbTypeData& type = typeData[static_cast<size_t>(t)];
  int32_t index = TextIndex(type, type.itemKinds[static_cast<size_t>(i)]);
  // A non-string item in range gives kErrorText without a report.
  if (index < 0) return kErrorText;
  // Copied out of the pool because the view lasts only until the next text change of this type.
  std::string text(type.Text(static_cast<size_t>(d), static_cast<size_t>(index)));
  if (copyTo != nullptr) *copyTo = text;
  return text;
}

bool Database::SetNumber(int32_t t, int32_t d, int32_t i, int32_t value) {
  // The write is dropped after the report, yet true is returned.
  if (ReportEmptyVariableDb()) return true;
  int32_t* cell = GetNumberPointer(t, d, i);
  // GetNumberPointer does every range and kind check; a failed write makes no report.
  if (cell == nullptr) return false;
  *cell = value;
  return true;
}

bool Database::SetString(int32_t t, int32_t d, int32_t i, const std::string& value) {
  if (ReportEmptyVariableDb()) return true;
  if (!InRange(t, typeData.size())) return false;
  DbTypeData& type = typeData[static_cast<size_t>(t)];
  if (!InRange(d, type.RowCount()) || !InRange(i, type.itemKinds.size())) return false;
  int32_t index = TextIndex(type, type.itemKinds[static_cast<size_t>(i)]);
  if (index < 0) return false;
  // SetText fails only when the type's texts would pass 4 GiB.
  return type.SetText(static_cast<size_t>(d), static_cast<size_t>(index), value);
}

std::string Database::GetTypeName(int32_t t) const {
  return InRange(t, types.size()) ? types[static_cast<size_t>(t)].name : NoDataText();
}

std::string Database::GetItemName(int32_t t, int32_t i) const {
  if (!InRange(t, types.size())) return NoDataText();
  const std::vector<std::string>& names = types[static_cast<size_t>(t)].itemNames;
  return InRange(i, names.size()) ? names[static_cast<size_t>(i)] : NoDataText();
}

std::string Database::GetDataName(int32_t t, int32_t d, int32_t depth) const {
  if (depth > kMaxNameDepth) return GetMessageText("×LoopError");
  if (d < 0 || !InRange(t, types.size()) || !InRange(d, types[static_cast<size_t>(t)].dataNames.size()))
    return NoDataText();
  // A type the .dat lacks has no source of its own: its own names serve.
  auto sourceOf = [](const Database& db, int32_t type) {
    return InRange(type, db.typeData.size()) ? db.typeData[static_cast<size_t>(type)].nameSource : 0;
  };
  // Source 0 means the type's own .project names. That also holds for a type the .dat lacks.
  int32_t source = sourceOf(*this, t);
  if (source == 0) return types[static_cast<size_t>(t)].dataNames[static_cast<size_t>(d)];
  if (source == 1) {
    // Source 1 uses text cell 0 of the row. It is empty when the row, the .dat type or text cells
    // are missing.
    if (!InRange(t, typeData.size())) return std::string();
    const DbTypeData& type = typeData[static_cast<size_t>(t)];
    if (!InRange(d, type.RowCount()) || type.TextCount() == 0) return std::string();
    return std::string(type.Text(static_cast<size_t>(d), 0));
  }
  if (source == 2) {
    // Steps back past every earlier type that also has source 2. For example, if types 4 and 5
    // both have source 2 and type 3 has source 0, t=5 resolves through type 3.
    int32_t u = t - 1;
    while (u >= 0 && sourceOf(*this, u) == 2) --u;
    if (u < 0 || !InRange(u, types.size()) || !InRange(d, types[static_cast<size_t>(u)].dataNames.size()))
      return NoDataText();
    return GetDataName(u, d, depth + 1);
  }
  const Database* target = nullptr;
  // Ranges of 10000 pick the Database; 20012, for instance, means type 12 of the user Database.
  if (source >= 10000 && source <= 19999)
    target = systemDb;
  else if (source >= 20000 && source <= 29999)
    target = userDb;
  else if (source >= 30000 && source <= 39999)
    target = variableDb;
  // Null when the cross pointers are unset or the source lies in no range (such as 3 or 40000):
  // empty text.
  if (target == nullptr) return std::string();
  int32_t u = source % 10000;
  // Refuses a target type whose own source equals this one, such as type 12 of the user Database
  // also set to 20012. Longer loops are left to the depth bound.
  if (InRange(u, target->types.size()) && InRange(d, target->types[static_cast<size_t>(u)].dataNames.size()) &&
      sourceOf(*target, u) != source)
    return target->GetDataName(u, d, depth + 1);
  return NoDataText();
}
