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

void StopMidiPlayback() { NoteFrameStep("GGS4Stop"); }
void StopAllSe(int32_t) { NoteFrameStep("StopSe"); }
void ReleaseSoundCache(uint8_t all) { NoteFrameStep(all ? "ReleaseSoundCache(1)" : "ReleaseSoundCache(0)"); }
void UpdateSounds() { NoteFrameStep("UpdateSounds"); }
int32_t LoadNamedSound(int32_t, int32_t, const std::string&) {
  NoteFrameStep("LoadNamedSound");
  return 0;
}
void RefreshDebugWindow() { NoteFrameStep("RefreshDebugWindow"); }
