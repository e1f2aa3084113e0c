/*
 * Starts outside programs without making the caller wait for them. A file goes to xdg-open through
 * a short-lived shell, and any other command goes through a replaceable starter that defaults to
 * posix_spawn. The starter is one file-scope function pointer shared by every caller, and
 * PlatformSetProgramStarter swaps it (null restores SpawnProgram). Under the headless back end,
 * opening a file is only logged.
 */
#include "platform/open_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/platform.h"

extern char** environ;

int PlatformOpenWithAssociatedProgram(std::string_view pathUtf8) {
  const std::string path(pathUtf8);
  if (PlatformBackendName() == "headless") {
    PlatformWriteLog("open with the associated program: " + path + "\n");
    return 0;
  }
  // A shell that puts xdg-open in the background and ends at once, so no
  // child is left to reap and the game never waits for the viewer.
  const char* script = "xdg-open \"$1\" >/dev/null 2>&1 &";
  std::string sh = "sh";
  std::string dash = "-c";
  std::string name = "varn-open";
  std::string script_copy = script;
  // The path is the fifth word, which the script reads as "$1", while name fills "$0". The path
  // therefore reaches xdg-open as data and is never parsed as shell text.
  char* argv[] = {sh.data(), dash.data(), script_copy.data(), name.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  // Only the shell is waited for, and it ends as soon as xdg-open is in the background, so the
  // status checked is the shell's.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

namespace {

int32_t SpawnProgram(const std::vector<std::string>& command) {
  if (command.empty()) return -1;
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // command[0] is taken as a path, since posix_spawn does no PATH search, and the child is not
  // waited for.
  return posix_spawn(&pid, words[0].c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? 0 : -1;
}

PlatformProgramStarter gProgramStarter = SpawnProgram;

}  // namespace

int32_t PlatformStartProgram(const std::vector<std::string>& command) { return gProgramStarter(command); }

void PlatformSetProgramStarter(PlatformProgramStarter starter) { gProgramStarter = starter ? starter : SpawnProgram; }
