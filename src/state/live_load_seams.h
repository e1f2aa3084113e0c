// What a live load asks of subsystems above the save system (the common
// events' optimisation). Each is a hook; the owning subsystem installs its
// own at start-up. ResetLiveLoadSeams puts the placeholders back.
#pragma once

struct LiveLoadSeams {
  // Test play: the common events reloaded from their file, the name index
  // rebuilt, the imported ".common" files forgotten, the events optimised.
  // The shell installs it at start-up.
  void (*reloadCommonEvents)();
};

extern LiveLoadSeams gLiveLoadSeams;

void ResetLiveLoadSeams();
