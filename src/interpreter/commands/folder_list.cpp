// Operation 7 of the string operation command: the names in a folder of the
// game folder, one a line. The real folder on disk is listed (files inside
// archives are not), sorted by name with ASCII letters compared in upper
// case, the order the games' system lists its folders in; the process's
// current folder is never changed for it.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/path_utils.h"
#include "data/text/text_code_escapes.h"
#include "interpreter/commands/string_operation.h"

namespace string_operation {
namespace {

constexpr const char* kRefused = "<<ERROR>>";

void ReportInTestPlay(std::string_view key, const std::string& second) {
  if (IsTestPlay()) ReportError(1, GetMessageText(key), second, ErrorLocationText());
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry names of a folder except "." and "..", sorted; nullopt when it
// cannot be read.
std::optional<std::vector<std::string>> FolderNames(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ua = UpperAscii(a), ub = UpperAscii(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

}  // namespace

Next ListFolder(Run& run) {
  std::string src = TextCodesToEscapes(run.src);
  std::optional<std::string> folder;
  if (!IsSafeRelativePath(src, 1)) {
    ReportInTestPlay("[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。", src);
    src = kRefused;
  } else {
    // The guard reports a path that leads outside (a link) in every mode.
    folder = ResolveEventPath(src);
    if (!folder) src = kRefused;
  }
  if (!src.empty() && !(folder && Exists(*folder))) {
    ReportInTestPlay(
        "[文字列操作]ﾃｽﾄ専用ｴﾗｰ:指定されたフォルダが存在しないか、暗号化データ内のファイルリストは読み込めません。",
        src);
    src = kRefused;
    folder.reset();
  }
  if (!src.empty() && src[0] == '/') {
    if (IsTestPlay())
      ReportError(1, GetMessageText("[文字列操作] ﾃｽﾄ専用ｴﾗｰ:フォルダのファイルリスト取得では"),
                  GetMessageText("先頭に「/」を入れても機能しません。"), ErrorLocationText());
    run.src = src;
    return Next::Store;
  }
  std::optional<std::vector<std::string>> names;
  if (folder && IsFolder(*folder)) names = FolderNames(*folder);
  if (!names) {
    run.src = kRefused;
    return Next::Store;
  }
  std::string list;
  for (size_t i = 0; i < names->size(); ++i) {
    if (i > 0) list += '\n';
    list += (*names)[i];
  }
  run.src = list;
  return Next::Store;
}

}  // namespace string_operation
