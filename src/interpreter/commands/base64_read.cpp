// Operation 14 of the string operation command: a file of the game folder
// (or of an archive) read as Base64 text. The game's own data files are
// refused.
#include <stdlib.h>

#include <memory>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/text/text_code_escapes.h"
#include "data/text/text_encoders.h"
#include "interpreter/commands/string_operation.h"

namespace string_operation {
namespace {

// The largest file read; a larger one is treated as one that cannot be
// opened rather than handed over cut.
constexpr size_t kMaxBase64FileBytes = size_t{48} << 20;

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsProtectedDataFile(const std::string& name) {
  static constexpr std::string_view kProtected[] = {
      "commonevent.dat",   "database.dat",    "database.project",    "cdatabase.dat",
      "cdatabase.project", "sysdatabase.dat", "sysdatabase.project", ".mps"};
  std::string lower = FoldAsciiCase(name);
  for (std::string_view suffix : kProtected)
    if (EndsWith(lower, suffix)) return true;
  return false;
}

// The file a path leads to once every link is followed ("" when none).
std::string RealFile(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

Next ReadFileAsBase64(Run& run) {
  const std::string name = TextCodesToEscapes(run.src);
  if (HasDriveOrParentStep(name)) {
    ReportAbsoluteOrParentPath();
    return Next::End;
  }
  std::optional<std::string> path = ResolveEventPath(name, false);
  // A protected file is refused under any name that reaches it.
  if (IsProtectedDataFile(name) || (path && (IsProtectedDataFile(*path) || IsProtectedDataFile(RealFile(*path))))) {
    ReportError(1, GetMessageText("【文字列操作】セキュリティの都合で、Base64読込では以下のファイルを読み込めません。"),
                name, ErrorLocationText());
    return Next::End;
  }
  if (!path) {
    ResolveEventPath(name);  // reports the refusal
    return Next::End;
  }
  std::string bytes;
  bool truncated = false;
  if (!ReadWholeFile(*path, kMaxBase64FileBytes, bytes, truncated) || truncated) {
    run.src = "<NoFile>";
    return Next::Store;
  }
  run.src = Base64Encode(bytes);
  return Next::Store;
}

}  // namespace string_operation
