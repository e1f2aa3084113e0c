/*
 * Holds the single frame-step observer and hands each step name to it while one is set.
 */
#include "app/frame_steps.h"

namespace {

FrameStepObserver gFrameStepObserver = nullptr;

}  // namespace

void SetFrameStepObserver(FrameStepObserver observer) { gFrameStepObserver = observer; }

void NoteFrameStep(const char* step) {
  if (gFrameStepObserver) gFrameStepObserver(step);
}
