#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

ChildRun RunInChild(const std::function<int32_t(std::string& report)>& body) {
  ChildRun run;
  char errorsPath[] = "/tmp/varn-child-XXXXXX";
  const int errorsFd = ::mkstemp(errorsPath);
  int pipeFds[2];
  if (errorsFd < 0 || ::pipe(pipeFds) != 0) return run;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::dup2(errorsFd, 2);
    std::string report;
    int32_t status = 99;
    try {
      status = body(report);
    } catch (...) {
      report += "\nan exception left the child\n";
    }
    std::fflush(nullptr);
    size_t written = 0;
    while (written < report.size()) {
      const ssize_t n = ::write(pipeFds[1], report.data() + written, report.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    std::_Exit(status);
  }
  ::close(pipeFds[1]);
  run.report = ReadAll(pipeFds[0]);
  ::close(pipeFds[0]);
  int wait = 0;
  if (pid > 0 && ::waitpid(pid, &wait, 0) == pid) {
    run.exited = WIFEXITED(wait);
    run.status = run.exited ? WEXITSTATUS(wait) : -WTERMSIG(wait);
  }
  ::lseek(errorsFd, 0, SEEK_SET);
  run.errors = ReadAll(errorsFd);
  ::close(errorsFd);
  ::unlink(errorsPath);
  return run;
}
