#include "platform/open_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

extern char** environ;

int PlatformOpenWithAssociatedProgram(std::string_view pathUtf8) {
  const std::string path(pathUtf8);
  if (PlatformBackendName() == "headless") {
    PlatformWriteLog("open with the associated program: " + path);
    return 0;
  }
  // A shell that puts xdg-open in the background and ends at once, so no
  // child is left to reap and the game never waits for the viewer.
  const char* script = "xdg-open \"$1\" >/dev/null 2>&1 &";
  std::string sh = "sh";
  std::string dash = "-c";
  std::string name = "varn-open";
  std::string script_copy = script;
  char* argv[] = {sh.data(), dash.data(), script_copy.data(), name.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}
