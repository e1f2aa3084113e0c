// Text import and export of a type's rows: a spreadsheet-style table with a
// UTF-8 signature, a header line of item names and one line per data row,
// every field followed by a comma and every line by CR LF. Texts are quoted
// with double quotes inside them doubled, so what the exporter writes the
// importer reads back cell for cell.
#include <algorithm>
#include <fstream>
#include <limits>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/text/char_codes.h"
#include "data/text/text_utils.h"

namespace {

constexpr char kUtf8Signature[] = "\xEF\xBB\xBF";

// The rows an export or import may reach: the row limit, or more when the
// type already has more rows.
int64_t RowLimit(const Database& db, int32_t t) { return std::max<int64_t>(kVariableDbRowLimit, db.GetDataCount(t)); }

enum class FieldState { Start, Quoted, Unquoted, AfterQuote };

}  // namespace

bool Database::ExportDataFile(const std::string& path, int32_t t, int32_t first, int32_t count) {
  std::string text = kUtf8Signature;
  bool typeOk = t >= 0 && static_cast<size_t>(t) < typeData.size();
  const std::vector<int32_t> noKinds;
  const std::vector<int32_t>& kinds = typeOk ? typeData[static_cast<size_t>(t)].itemKinds : noKinds;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::vector<std::string>* names = static_cast<size_t>(t) < types.size() ? &types[t].itemNames : nullptr;
    text += '"';
    if (names != nullptr && i < names->size()) text += (*names)[i];
    text += "\",";
  }
  text += "\r\n";
  // Rows past the end read as the cell rules say; the range stops at the row
  // limit so that a huge count cannot build an endless file.
  int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + std::max<int32_t>(count, 0), RowLimit(*this, t));
  for (int64_t d = first; d < end; ++d) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      int32_t item = static_cast<int32_t>(i);
      if (IsDbNumberKind(kinds[i])) {
        text += std::to_string(GetNumber(t, static_cast<int32_t>(d), item));
        text += ',';
      } else if (IsDbStringKind(kinds[i])) {
        text += '"';
        for (char c : GetString(t, static_cast<int32_t>(d), item)) {
          if (c == '"') text += '"';
          text += c;
        }
        text += "\",";
      }
    }
    text += "\r\n";
  }
  std::string target = ResolvePathForWrite(path, gGameFolder);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  size_t slash = target.find_last_of('/');
  if (slash != std::string::npos) InvalidateFolderListing(target.substr(0, slash));
  return static_cast<bool>(out);
}

int32_t Database::ImportDataFile(const std::string& path, int32_t t, int32_t first, int32_t count, bool store) {
  if (!LoadReadBuffer(path)) {
    ReportError(1, GetMessageText("読み込みエラー"),
                FormatText(GetMessageText("データファイル %s がありません"), {path}), ErrorLocationText());
    return 0;
  }
  std::string_view text(reinterpret_cast<const char*>(gReadBuffer.data()), gReadBuffer.size());
  text = text.substr(0, text.find('\0'));

  std::vector<int32_t> classes;
  if (t >= 0 && static_cast<size_t>(t) < typeData.size()) {
    for (int32_t kind : typeData[static_cast<size_t>(t)].itemKinds) classes.push_back(kind / 1000);
  }
  size_t p = 0;
  bool utf8 = false;
  if (text.size() >= 3 && text.substr(0, 3) == kUtf8Signature) {
    utf8 = true;
    p = 3;
  } else {
    utf8 = IsValidUtf8(std::string(text).c_str());
  }
  gReadTextIsUtf8 = utf8 ? 1 : 0;

  size_t headerEnd = text.find('\n', p);
  if (headerEnd == std::string_view::npos) {
    ReleaseReadBuffer();
    return 1;
  }
  p = headerEnd + 1;

  // Rows at or past the limit are neither stored nor counted, so growing the
  // type by the result never passes the limit.
  int64_t rowLimit = RowLimit(*this, t);
  int64_t row = first;
  int32_t rowsRead = 0;
  int32_t field = 0;
  FieldState state = FieldState::Start;
  std::string work;
  work.reserve(std::min<size_t>(text.size() * 2 + 100, 1 << 20));
  bool stopped = false;

  auto storeField = [&]() {
    if (store && field >= 0 && static_cast<size_t>(field) < classes.size() &&
        row <= std::numeric_limits<int32_t>::max()) {
      int32_t d = static_cast<int32_t>(row);
      if (classes[static_cast<size_t>(field)] == 1) {
        SetNumber(t, d, field, LeadingDecimalInteger(work));
      } else if (classes[static_cast<size_t>(field)] == 2) {
        SetString(t, d, field, utf8 ? work : CodePageToUtf8(work, nullptr, GameLocaleName()));
      }
    }
    work.clear();
  };
  auto endRow = [&]() {
    ++row;
    ++rowsRead;
    field = 0;
    state = FieldState::Start;
    work.clear();
    if (rowsRead >= count || row >= rowLimit) stopped = true;
  };

  if (row >= rowLimit) {
    ReleaseReadBuffer();
    return 0;
  }
  while (p < text.size() && !stopped) {
    char c = text[p];
    if (c == '\x01') {
      // An internal text code travels as one unit: 0x01, its length byte L
      // and L - 1 more bytes, cut short by the end of the text.
      size_t length = p + 1 < text.size() ? static_cast<uint8_t>(text[p + 1]) + size_t{1} : 1;
      length = std::min(std::max<size_t>(length, 2), text.size() - p);
      if (state == FieldState::Start) state = FieldState::Unquoted;
      if (state != FieldState::AfterQuote) work.append(text.substr(p, length));
      p += length;
      continue;
    }
    switch (c) {
      case '\r': break;
      case '"':
        if (state == FieldState::Start) {
          state = FieldState::Quoted;
        } else if (state == FieldState::Quoted) {
          if (p + 1 < text.size() && text[p + 1] == '"') {
            work += '"';
            ++p;
          } else {
            storeField();
            state = FieldState::AfterQuote;
          }
        }
        break;
      case ',':
        if (state == FieldState::Quoted) {
          work += ',';
        } else {
          if (state != FieldState::AfterQuote) storeField();
          work.clear();
          ++field;
          state = FieldState::Start;
        }
        break;
      case '\n':
        if (state == FieldState::Quoted) {
          work += "\r\n";
        } else {
          if (state == FieldState::Unquoted) storeField();
          endRow();
        }
        break;
      default:
        if (state == FieldState::Start) state = FieldState::Unquoted;
        if (state != FieldState::AfterQuote) work += c;
        break;
    }
    ++p;
  }
  ReleaseReadBuffer();
  if (stopped) return count > 0 ? rowsRead : 1;
  // A last line without LF counts as a row unless it is empty.
  bool lastLineEmpty = state == FieldState::Start && field == 0;
  return rowsRead + (lastLineEmpty ? 0 : 1);
}
