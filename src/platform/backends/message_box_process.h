// A message box of the window back end waits in a process of its own, as a
// box of the system does, so that the program's other threads (the sound,
// the renderer's bands, a download) go on meanwhile and a quit signal can
// end the box.
//
// That process is a new start of the program's own file, never a fork of
// the program: a fork copies only the thread that forks, and a lock that any
// other thread held at that instant (the allocator's, the loader's, one of
// SDL's or the synthesiser's) stays held in the copy for ever, so the box's
// process could wait on it for ever. A new start inherits no locks. The
// program sends it the box through a socket and reads back the answer; the
// box's process ends with the program, whatever ends the program.
#pragma once

#include "platform/backends/sdl_message_box.h"
#include "platform/platform.h"

struct MessageBoxProcessOutcome {
  // A quit signal ended the box (or had come before it: no box was shown).
  bool quit = false;
  // How the box ended (not shown when it could not be, or a quit ended it).
  SdlMessageBoxEnd end;
};

// Shows `box` from a new process of the program and waits for its answer.
// Once PlatformCatchQuitSignals caught them, a quit signal ends the box's
// process at once; the signal stays to be taken by PlatformProcessMessages.
// Without PlatformEnterMessageBoxProcess at the program's start, no box is
// shown.
MessageBoxProcessOutcome ShowMessageBoxInItsOwnProcess(const SdlMessageBox& box);
