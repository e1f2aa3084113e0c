// SIGTERM and SIGINT as a close request: the handler only sets a flag, which
// PlatformProcessMessages turns into the same request as the window's close
// box, so the program shuts down in order (Game.ini written). The handler is
// installed for one delivery: a second signal, sent while the program cannot
// answer (a message box of the system is up), ends it at once.
#include <signal.h>

#include "platform/devices.h"

namespace {

volatile sig_atomic_t gQuitSignal = 0;

void OnQuitSignal(int) { gQuitSignal = 1; }

}  // namespace

void PlatformCatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TakeQuitSignal() {
  if (gQuitSignal == 0) return false;
  gQuitSignal = 0;
  return true;
}
