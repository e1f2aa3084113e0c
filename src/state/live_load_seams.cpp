#include "state/live_load_seams.h"

#include "platform/platform.h"

namespace {

void Nothing() {}
void NothingWith(const Game_System&) {}
void EndOrderly() { EndProgram(0); }

}  // namespace

LiveLoadSeams gLiveLoadSeams = {Nothing, Nothing, Nothing, NothingWith, EndOrderly};

void ResetLiveLoadSeams() {
  gLiveLoadSeams = {Nothing, Nothing, Nothing, NothingWith, EndOrderly};
}
