#include "platform/backends/message_box_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "platform/window/window.h"

extern char** environ;

namespace {

// Set in the box's process only: the id of the program that started it.
constexpr const char* kBoxProcessVariable = "VARN_MESSAGE_BOX_PROCESS";
// The box's process talks to the program through this descriptor.
constexpr int kBoxSocket = 3;
// How often the program looks for a quit signal while a box waits.
constexpr int kQuitCheckMilliseconds = 20;

std::atomic<bool> gBoxesCanBeShown{false};
pid_t gBoxProcess = 0;

// Closes the descriptor it holds when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The box's process: ends when the process that started it ends, whatever
// ends that one (SIGKILL included), and so does the process that SDL forks
// in it to show the box. Only async-signal-safe calls in the fork handler.
void OnForkInBoxProcess() {
  ::close(kBoxSocket);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != gBoxProcess) ::_exit(1);
}

[[noreturn]] void ServeMessageBox(pid_t program) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program ended before the line above took effect.
  if (::getppid() != program) ::_exit(1);
  gBoxProcess = ::getpid();
  ::pthread_atfork(nullptr, nullptr, OnForkInBoxProcess);
  std::string request;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(kBoxSocket, buffer, sizeof buffer);
    if (n > 0) {
      request.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::_exit(1);
    }
  }
  const std::optional<SdlMessageBox> box = DecodeSdlMessageBox(request);
  if (!box) ::_exit(1);
  const std::string reply = EncodeSdlMessageBoxEnd(ShowSdlMessageBoxHere(*box));
  ::_exit(::write(kBoxSocket, reply.data(), reply.size()) == static_cast<ssize_t>(reply.size()) ? 0 : 1);
}

// The environment of the box's process: the program's own, with the id of
// the program that starts it.
std::vector<std::string> BoxProcessEnvironment() {
  std::string name = kBoxProcessVariable;
  name += '=';
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).rfind(name, 0) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(name + std::to_string(::getpid()));
  return environment;
}

// Starts the box's process with `socket` as its kBoxSocket; its id, or -1.
pid_t StartBoxProcess(int socket) {
  std::vector<std::string> environment = BoxProcessEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string name = std::string(program_invocation_name) + " (message box)";
  char* argv[] = {name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  // Nothing of the program's but the standard streams and the socket.
  posix_spawn_file_actions_adddup2(&actions, socket, kBoxSocket);
  posix_spawn_file_actions_addclosefrom_np(&actions, kBoxSocket + 1);
  // Ctrl-C in the terminal ends the box's process too (it shares the
  // program's process group), whatever the program does with the signals.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

}  // namespace

void PlatformEnterMessageBoxProcess() {
  const char* program = PlatformSetting(kBoxProcessVariable);
  if (program == nullptr) {
    gBoxesCanBeShown = true;
    return;
  }
  const long id = std::strtol(program, nullptr, 10);
  ::unsetenv(kBoxProcessVariable);
  if (id <= 0) ::_exit(1);
  ServeMessageBox(static_cast<pid_t>(id));
}

MessageBoxProcessOutcome ShowMessageBoxInItsOwnProcess(const SdlMessageBox& box) {
  MessageBoxProcessOutcome outcome;
  if (PlatformQuitSignalArrived()) {
    outcome.quit = true;
    return outcome;
  }
  int sockets[2];
  if (!gBoxesCanBeShown || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return outcome;
  Descriptor ours(sockets[0]), theirs(sockets[1]);
  const pid_t pid = StartBoxProcess(theirs.get());
  theirs.Close();
  if (pid < 0) return outcome;
  ::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK);

  // The box goes out and the answer comes back while this thread watches
  // for a quit signal (it may arrive on any thread).
  const std::string request = EncodeSdlMessageBox(box);
  size_t sent = 0;
  std::string reply;
  while (reply.size() < kSdlMessageBoxEndSize) {
    if (PlatformQuitSignalArrived()) {
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd watch{ours.get(), static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
    const int ready = ::poll(&watch, 1, kQuitCheckMilliseconds);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (sent < request.size() && (watch.revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::send(ours.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
      // The box's process is gone: what it said, if anything, is still read.
      if (n < 0 && errno != EAGAIN && errno != EINTR) sent = request.size();
      if (sent == request.size()) ::shutdown(ours.get(), SHUT_WR);
    }
    if (watch.revents & (POLLIN | POLLERR | POLLHUP)) {
      char buffer[16];
      const ssize_t n = ::read(ours.get(), buffer, sizeof buffer);
      if (n > 0) {
        reply.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        break;
      }
    }
  }
  ours.Close();
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  // A quit that came while the box was up ends it, whatever it answered.
  outcome.quit = PlatformQuitSignalArrived();
  if (!outcome.quit) outcome.end = DecodeSdlMessageBoxEnd(reply);
  return outcome;
}
