/*
 * Passes each step name to the installed observer, if there is one; RefreshDebugWindow does
 * nothing else but report its own name.
 */
#include "app/frame_pending.h"

#include "app/game_scene.h"
#include "state/saving.h"

namespace {

FrameStepObserver gFrameStepObserver = nullptr;

}  // namespace

void SetFrameStepObserver(FrameStepObserver observer) { gFrameStepObserver = observer; }

void NoteFrameStep(const char* step) {
  if (gFrameStepObserver) gFrameStepObserver(step);
}

void RefreshDebugWindow() { NoteFrameStep("RefreshDebugWindow"); }
