/*
 * Runs test code or a program file in a forked child and collects how it ended and what it wrote.
 * RunInChild sends the body's report back through a pipe and sends standard error to a temporary
 * file. RunProgramFile execs the program with its output and errors in two temporary files, polls
 * until it ends, and kills it once the deadline passes. In both cases the files are read back from
 * the start after the child is reaped, then removed.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <tuple>

namespace {

// Reads until end of input or an error, so on a pipe it returns only after every write end is
// closed.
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
  // If the temporary file or the pipe cannot be made, the run comes back with exited false and
  // status -1.
  if (errorsFd < 0 || ::pipe(pipeFds) != 0) return run;
  // Buffered output is flushed first so it is not written twice, once by each process after the
  // fork.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::dup2(errorsFd, 2);
    std::string report;
    // 99 remains the exit status when the body throws.
    int32_t status = 99;
    try {
      status = body(report);
    } catch (...) {
      report += "\nan exception left the child\n";
    }
    // The child's stdio buffers are written out here because _Exit skips the usual flush at exit.
    std::fflush(nullptr);
    size_t written = 0;
    while (written < report.size()) {
      const ssize_t n = ::write(pipeFds[1], report.data() + written, report.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    // _Exit skips destructors and atexit handlers, so the child does not tear down state it shares
    // with the test process.
    std::_Exit(status);
  }
  ::close(pipeFds[1]);
  // The parent's write end is closed just above; without that, the read would never see end of
  // input. Reading everything before waitpid also lets a child whose report exceeds the pipe
  // buffer finish writing.
  run.report = ReadAll(pipeFds[0]);
  ::close(pipeFds[0]);
  int wait = 0;
  if (pid > 0 && ::waitpid(pid, &wait, 0) == pid) {
    run.exited = WIFEXITED(wait);
    // A child ended by a signal gets the negated signal number, for example -9 for SIGKILL.
    run.status = run.exited ? WEXITSTATUS(wait) : -WTERMSIG(wait);
  }
  ::lseek(errorsFd, 0, SEEK_SET);
  // The child wrote through the same open file, so the read starts from the rewound beginning.
  run.errors = ReadAll(errorsFd);
  ::close(errorsFd);
  ::unlink(errorsPath);
  return run;
}

ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& folder, double seconds) {
  ProgramRun run;
  // Everything the child needs is made before the fork: it only execs.
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  // Each change first removes every entry with the same name, and only a change with '=' adds one
  // back. So "HOME" removes HOME, while "HOME=x" replaces it.
  for (const std::string& change : environment) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(entries, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) entries.push_back(change);
  }
  std::vector<char*> envp;
  // These pointers point into entries and words, which stay unchanged until execve.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  char outputPath[] = "/tmp/varn-program-out-XXXXXX";
  char errorsPath[] = "/tmp/varn-program-err-XXXXXX";
  const int outputFd = ::mkstemp(outputPath);
  const int errorsFd = ::mkstemp(errorsPath);
  if (outputFd < 0 || errorsFd < 0) return run;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outputFd, 1);
    ::dup2(errorsFd, 2);
    // Exit status 126 for a folder that cannot be entered and 127 for a failed exec keep the two
    // failures apart.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int wait = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool ended = false;
  // Polls every 10 ms. At the deadline the child is killed and reaped, and exited stays false.
  while (pid > 0 && !ended) {
    ended = ::waitpid(pid, &wait, WNOHANG) == pid;
    if (ended) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wait, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended) {
    run.exited = WIFEXITED(wait);
    run.status = run.exited ? WEXITSTATUS(wait) : -WTERMSIG(wait);
  }
  const std::tuple<int, const char*, std::string*> files[] = {{outputFd, outputPath, &run.output},
                                                              {errorsFd, errorsPath, &run.errors}};
  for (const auto& [fd, path, text] : files) {
    ::lseek(fd, 0, SEEK_SET);
    *text = ReadAll(fd);
    ::close(fd);
    ::unlink(path);
  }
  return run;
}
