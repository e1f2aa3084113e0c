// Operation 6 of the string operation command: the target's text written
// into a file of the game folder with the bytes a text-mode write of the
// games' system gives (CR LF line ends), optionally after the UTF-8
// signature, in UTF-8 or the game's code page.
#include <cstdio>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/char_codes.h"
#include "data/text/text_code_escapes.h"
#include "interpreter/commands/string_operation.h"

namespace string_operation {
namespace {

const std::string kUtf8Signature("\xEF\xBB\xBF", 3);

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A .dat or .project file inside a folder named BasicData: the game's own
// data, never overwritten by an event.
bool IsBasicDataFile(std::string_view name) {
  std::string upper = Upper(name);
  bool inBasicData = upper.find("BASICDATA\\") != std::string::npos || upper.find("BASICDATA/") != std::string::npos;
  return inBasicData && (upper.find(".DAT") != std::string::npos || upper.find(".PROJECT") != std::string::npos);
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void ReportCannotWrite(const std::string& name) {
  ReportError(1, GetMessageText("【テキスト出力】 ファイルを出力できませんでした。"),
              GetMessageText("フォルダが存在しないか、アクセス制限されている可能性があります"), name);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

Next WriteTextFile(Run& run) {
  if (IsTestPlay() && run.src.empty()) {
    ReportError(1, GetMessageText("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"),
                ErrorLocationText(), "");
    return Next::End;
  }
  if (HasDriveOrParentStep(run.src)) {
    ReportAbsoluteOrParentPath();
    return Next::End;
  }
  const std::string name = TextCodesToEscapes(run.src);
  if (!IsSafeRelativePath(name, 1)) {
    ReportError(1, GetMessageText(kEventPathRefusedMessage), name, ErrorLocationText());
    return Next::End;
  }
  std::optional<std::string> path = ResolveEventPath(name);
  if (!path) return Next::End;
  // The path's folders are made first; the game's own data files are then
  // refused, by the name as written and as resolved.
  CreateDirectoryPath(name, gGameFolder);
  const std::string resolvedName =
      path->compare(0, gGameFolder.size(), gGameFolder) == 0 ? path->substr(gGameFolder.size()) : name;
  if (IsBasicDataFile(name) || IsBasicDataFile(resolvedName)) {
    ReportError(1,
                GetMessageText(
                    "【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。"),
                name, ErrorLocationText());
    return Next::End;
  }

  std::string text = TextCodesToEscapes(run.cur);
  if (gGameBasicData.utf8 == 0) text = WideToCodePage(Utf8ToWide(text), GameLocaleName());
  if (run.encodingMode == 1 && text.compare(0, kUtf8Signature.size(), kUtf8Signature) != 0)
    text.insert(0, kUtf8Signature);
  const std::string bytes = WithCrLf(text);

  std::FILE* file = std::fopen(path->c_str(), "wb");
  if (file == nullptr) {
    ReportCannotWrite(name);
    return Next::End;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fclose(file) == 0 && written;
  InvalidateFolderListing(ParentOf(*path));
  // A short write (a full disk) is a failure, not a success.
  if (!written) ReportCannotWrite(name);
  return Next::End;
}

}  // namespace string_operation
