// Helpers shared by the operations of the string operation command.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/stream_functions.h"
#include "interpreter/commands/string_operation.h"
#include "platform/platform.h"
#include "state/game_interpreter.h"
#include "state/shell_values.h"

namespace string_operation {

bool IsTestPlay() { return gTestPlay != 0; }

// A colon (a drive such as "C:") or ".." anywhere in the name counts, so "a..b.txt" is refused
// too.
bool HasDriveOrParentStep(std::string_view name) {
  return name.find(':') != std::string_view::npos || name.find("..") != std::string_view::npos;
}

// Speaks only in test play. In normal play the refusal is silent, and the caller still ends the
// command.
void ReportAbsoluteOrParentPath() {
  if (!IsTestPlay()) return;
  ReportError(1, GetMessageText("[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
              GetMessageText(kEventPathRefusedMessage), ErrorLocationText());
}

// False only when the open fails. Reads at most limit bytes and sets truncated when the file is
// larger: a 100-byte file with limit 64 gives 64 bytes, truncated true.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, bool& truncated) {
  int32_t handle = DataFileOpen(path, 0);
  if (handle == 0) return false;
  int64_t size = DataFileSize(path);
  truncated = size > static_cast<int64_t>(limit);
  size_t wanted = size <= 0 ? 0 : static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(limit)));
  bytes.assign(wanted, '\0');
  size_t got = 0;
  while (got < wanted) {
    int64_t n = DataFileRead(bytes.data() + got, static_cast<int64_t>(wanted - got), handle);
    // A failed or empty read stops early, and the resize below keeps only the bytes that arrived.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  PlatformCloseHandle(handle);
  return true;
}

}  // namespace string_operation
