/*
 * Appends entries to the error log in the game folder, or in "." when no folder is set, converting
 * LF to CR LF as it goes. After each write it invalidates the listing of the log's folder.
 */
#include "data/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"

std::string ErrorLogPath() {
  std::string folder = gGameFolder;
  return ResolvePathForWrite(kErrorLogFileName, folder.empty() ? std::string_view(".") : folder);
}

bool AppendErrorLog(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 4);
  // For example, "a\nb" is written as a CR LF b followed by CR CR LF.
  for (char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  bytes += "\r\r\n";
  std::string path = ErrorLogPath();
  // A link planted under the log's name is not written through.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // Short writes continue from where they stopped, and EINTR is retried. A zero or failed write
  // gives false.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  // The folder is everything before the last '/', or "." when there is no slash.
  size_t cut = path.find_last_of('/');
  InvalidateFolderListing(cut == std::string::npos ? std::string(".") : path.substr(0, cut));
  return ok;
}
