// A virtual X server for the window tests: the display already set, or an
// Xvfb started on a free display number, with a window manager (jwm, with a
// panel along the bottom, as a desktop has), both stopped (by their own
// process ids) when the object goes. A private one is always a bare Xvfb of
// its own, leaves DISPLAY alone and can be stopped early (the server going
// away under a program that uses it).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    for (int n = 90 + getpid() % 50; n < 200; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      std::string name = ":" + std::to_string(n);
      pid_t pid = fork();
      if (pid == 0) {
        int devnull = open("/dev/null", 1);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      if (pid < 0) return;
      bool ended = false;
      for (int i = 0; i < 100 && !ended; ++i) {
        // A server that ended at once lost the display number to another.
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended && std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          pid_ = pid;
          display_ = name;
          if (!private_) setenv("DISPLAY", name.c_str(), 1);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (!private_) StartWindowManager();
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (ended) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return;
    }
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
