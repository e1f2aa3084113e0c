// SIGTERM and SIGINT as a close request: the handler only sets a flag, which
// PlatformProcessMessages turns into the same request as the window's close
// box, so the program shuts down in order (Game.ini written). The handler is
// installed for one delivery: a second signal, sent while the program cannot
// answer, ends it at once. That a quit signal came stays known for the rest
// of the run (PlatformQuitSignalArrived), so that start-up can end after the
// step it came in, and every box shown after it ends at once (a box waiting
// in its own process watches for it: message_box_process.h).
#include <signal.h>

#include "platform/window/devices.h"
#include "platform/window/window.h"

namespace {

volatile sig_atomic_t gQuitSignal = 0;
// Set with gQuitSignal, never taken back.
volatile sig_atomic_t gQuitSignalArrived = 0;

void OnQuitSignal(int) {
  gQuitSignal = 1;
  gQuitSignalArrived = 1;
}

}  // namespace

void PlatformCatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool PlatformQuitSignalArrived() { return gQuitSignalArrived != 0; }

bool TakeQuitSignal() {
  if (gQuitSignal == 0) return false;
  gQuitSignal = 0;
  return true;
}
