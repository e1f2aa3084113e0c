#include "state/live_load_seams.h"

#include "platform/platform.h"

namespace {

void Nothing() {}
void EndOrderly() { EndProgram(0); }

}  // namespace

LiveLoadSeams gLiveLoadSeams = {Nothing, Nothing, Nothing, EndOrderly};

void ResetLiveLoadSeams() { gLiveLoadSeams = {Nothing, Nothing, Nothing, EndOrderly}; }
