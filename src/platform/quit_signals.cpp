// SIGTERM and SIGINT as a close request: the handler only sets a flag, which
// PlatformProcessMessages turns into the same request as the window's close
// box, so the program shuts down in order (Game.ini written). The handler is
// installed for one delivery: a second signal, sent while the program cannot
// answer, ends it at once. That a quit signal came stays known for the rest
// of the run (PlatformQuitSignalArrived), so that start-up can end after the
// step it came in, and every box shown after it ends at once.
//
// A message box of the system waits in a process of its own (SDL forks one,
// or starts a dialog program) while the thread that asked for it waits for
// that process. So that the signal ends a program that shows a box, each
// process forked by that thread sends its id through a pipe, and a watcher
// ends the box's process when the signal comes: the box returns, and the
// program goes on to its orderly end.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/devices.h"
#include "platform/window/window.h"

namespace {

volatile sig_atomic_t gQuitSignal = 0;
// Set with gQuitSignal, never taken back.
volatile sig_atomic_t gQuitSignalArrived = 0;
std::atomic<bool> gCatching{false};

// While a box is shown: the thread that shows it and the pipe that the ids
// of its processes come through.
std::atomic<bool> gBoxShown{false};
pthread_t gBoxThread;
int gBoxProcessPipe[2] = {-1, -1};

void OnQuitSignal(int) {
  gQuitSignal = 1;
  gQuitSignalArrived = 1;
}

// In a process just forked (only async-signal-safe calls here). One forked
// by the thread that shows a box is the box's: it takes the quit signals as
// their default actions (Ctrl-C in the terminal reaches it too), ends at
// once when a quit was asked for already, and else sends its id.
void OnForkInChild() {
  if (!gBoxShown.load() || !pthread_equal(pthread_self(), gBoxThread)) return;
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  if (gQuitSignalArrived != 0) ::_exit(1);
  const pid_t self = ::getpid();
  [[maybe_unused]] const ssize_t written = ::write(gBoxProcessPipe[1], &self, sizeof self);
}

// Whether `pid` is a process this program started (and has not yet
// collected): the only ones the watcher may end.
bool IsChildOfThisProcess(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  char line[512];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return false;
  // "pid (name) state ppid ...": the name may hold anything but ends at the
  // last ')'.
  const std::string text(line);
  const size_t close = text.rfind(')');
  int parent = 0;
  char state = 0;
  return close != std::string::npos && std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
         parent == ::getpid();
}

}  // namespace

void PlatformCatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  if (!gCatching.exchange(true)) pthread_atfork(nullptr, nullptr, OnForkInChild);
}

bool PlatformQuitSignalArrived() { return gQuitSignalArrived != 0; }

bool TakeQuitSignal() {
  if (gQuitSignal == 0) return false;
  gQuitSignal = 0;
  return true;
}

bool ShowSystemBoxUntilQuit(const std::function<void()>& show) {
  if (!gCatching.load() || ::pipe2(gBoxProcessPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    show();
    return false;
  }
  gBoxThread = pthread_self();
  gBoxShown = true;
  std::atomic<bool> shown{false};
  bool ended = false;
  std::thread watcher([&shown, &ended] {
    std::vector<pid_t> boxes;
    while (!shown.load()) {
      for (pid_t pid; ::read(gBoxProcessPipe[0], &pid, sizeof pid) == sizeof pid;) boxes.push_back(pid);
      if (gQuitSignalArrived != 0) {
        for (const pid_t box : boxes) {
          if (IsChildOfThisProcess(box) && ::kill(box, SIGKILL) == 0) ended = true;
        }
        boxes.clear();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  show();
  shown = true;
  watcher.join();
  gBoxShown = false;
  ::close(gBoxProcessPipe[0]);
  ::close(gBoxProcessPipe[1]);
  gBoxProcessPipe[0] = gBoxProcessPipe[1] = -1;
  // A quit that came before the box's process started ended it at its start.
  return ended || gQuitSignalArrived != 0;
}
