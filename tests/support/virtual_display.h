// A virtual X server for the window tests: the display already set, or an
// Xvfb of this object's own, with a window manager (jwm, with a panel along
// the bottom, as a desktop has), both stopped (by their own process ids)
// when the object goes. A private one is always a bare Xvfb of its own,
// leaves DISPLAY alone and can be stopped early (the server going away under
// a program that uses it).
//
// Window tests run in parallel (CTest's jobs, two test runs on a machine),
// so a server must never be one another test started, nor lose its socket
// to another. Each display number is reserved with a lock of our own (flock
// on /tmp/varn-display-N.lock), held until the server has ended: a server
// that is still going away removes its socket file last, and a new server
// on its number would lose its own socket to that removal. The server tells
// when it accepts connections, or that it failed (a server of somebody
// else's on the number), through -displayfd.
//
// The server never resets (-noreset). By default it starts afresh whenever
// its last client goes, and a program that connects at that moment (the
// next player of a test, once the last one ended) is dropped with it and
// finds the display unreachable.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

class VirtualDisplay {
 public:
  struct Private {};
  explicit VirtualDisplay(Private) : private_(true) { Start(); }
  VirtualDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      display_ = d;
      return;
    }
    Start();
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      Stop();
      if (!private_) unsetenv("DISPLAY");
    }
  }
  bool Ready() const { return !display_.empty(); }
  const std::string& Name() const { return display_; }
  // Ends the server now (a private one).
  void Stop() {
    if (windowManagerPid_ > 0) {
      kill(windowManagerPid_, SIGTERM);
      waitpid(windowManagerPid_, nullptr, 0);
      windowManagerPid_ = -1;
      std::filesystem::remove(windowManagerConfig_);
    }
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // Only now, with the server's socket gone, may another take the number.
    close(reservation_);
    reservation_ = -1;
  }
  // Whether a window manager runs on the display (one that says so on the
  // root window, as the desktop's managers do).
  bool HasWindowManager() const {
    if (display_.empty()) return false;
    const std::string command =
        "xprop -display " + display_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    return std::system(command.c_str()) == 0;
  }

 private:
  void Start() {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return;
    // The numbers a process tries first depend on its id, so that parallel
    // tests seldom try the same ones.
    constexpr int kFirst = 100, kCount = 400;
    for (int i = 0; i < kCount; ++i) {
      const int n = kFirst + (getpid() + i) % kCount;
      if (InUse(n)) continue;
      const int reservation = Reserve(n);
      if (reservation < 0) continue;
      // A server that was not ours may have come meanwhile.
      if (InUse(n)) {
        close(reservation);
        continue;
      }
      const int outcome = StartServer(n);
      if (outcome > 0) {
        reservation_ = reservation;
        return;
      }
      close(reservation);
      if (outcome < 0) return;  // the server never answered: no display
    }
  }

  static bool InUse(int n) {
    const std::string number = std::to_string(n);
    return std::filesystem::exists("/tmp/.X11-unix/X" + number) ||
           std::filesystem::exists("/tmp/.X" + number + "-lock");
  }

  // The lock that reserves display `n`, or -1 when another holds it. Opened
  // for reading, so that a file another user made serves as well.
  static int Reserve(int n) {
    const std::string path = "/tmp/varn-display-" + std::to_string(n) + ".lock";
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // Starts Xvfb on display `n`: 1 once it accepts connections, 0 when it
  // ended at once (the number was taken after all), -1 when it never
  // answered (it is stopped then).
  int StartServer(int n) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    // The child's end is made inheritable on a number of its own before the
    // fork, so the child only has to exec.
    const int childEnd = fcntl(pipeFds[1], F_DUPFD, 3);
    close(pipeFds[1]);
    if (childEnd < 0) {
      close(pipeFds[0]);
      return -1;
    }
    const std::string name = ":" + std::to_string(n);
    const std::string childEndWord = std::to_string(childEnd);
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
      if (devnull >= 0) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-displayfd", childEndWord.c_str(), "-screen", "0", "640x480x24",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(childEnd);
    if (devnull >= 0) close(devnull);
    if (pid < 0) {
      close(pipeFds[0]);
      return -1;
    }
    const Answer answer = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (answer.number != std::to_string(n)) {
      if (!answer.ended) kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return answer.ended ? 0 : -1;
    }
    pid_ = pid;
    display_ = name;
    if (!private_) {
      setenv("DISPLAY", display_.c_str(), 1);
      StartWindowManager();
    }
    return 1;
  }

  // What the server writes once it accepts connections: its display number
  // and a newline. `ended` when it closed the pipe first (it ended);
  // neither within half a minute (a loaded machine starts it slowly) is no
  // answer.
  struct Answer {
    std::string number;
    bool ended = false;
  };
  static Answer ReadDisplayNumber(int fd) {
    Answer answer;
    std::string digits;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{fd, POLLIN, 0};
      const int ready = poll(&waiting, 1, 100);
      if (ready < 0 && errno != EINTR) return answer;
      if (ready <= 0) continue;
      char c;
      const ssize_t n = read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        answer.ended = true;
        return answer;
      }
      if (c == '\n') {
        answer.number = digits;
        return answer;
      }
      digits += c;
    }
    return answer;
  }

  void StartWindowManager() {
    if (!std::filesystem::exists("/usr/bin/jwm")) return;
    windowManagerConfig_ = std::filesystem::temp_directory_path() / ("varn-jwm-" + std::to_string(getpid()) + ".xml");
    {
      std::ofstream config(windowManagerConfig_);
      config << "<?xml version=\"1.0\"?>\n<JWM>\n"
                "  <Tray x=\"0\" y=\"-1\" height=\"24\" autohide=\"off\"><TaskList/></Tray>\n"
                "  <FocusModel>click</FocusModel>\n</JWM>\n";
    }
    pid_t pid = fork();
    if (pid == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl("/usr/bin/jwm", "jwm", "-display", display_.c_str(), "-f", windowManagerConfig_.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) return;
    windowManagerPid_ = pid;
    // Windows opened before the manager runs would stay unmanaged.
    for (int i = 0; i < 100 && !HasWindowManager(); ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        windowManagerPid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool private_ = false;
  int reservation_ = -1;
  pid_t pid_ = -1;
  pid_t windowManagerPid_ = -1;
  std::filesystem::path windowManagerConfig_;
  std::string display_;
};

// One display for the whole test process: the window back end keeps its
// connection to the X server until the process ends, so the server must
// outlive every window test of the process.
inline VirtualDisplay& SharedVirtualDisplay() {
  static VirtualDisplay display;
  return display;
}
