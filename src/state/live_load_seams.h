// What a live load asks of subsystems built later (graphics, the
// common events, the databases and shutdown). Each is a hook with a
// placeholder that does nothing; the owning subsystem installs its own at
// start-up. ResetLiveLoadSeams puts the placeholders back.
#pragma once

struct LiveLoadSeams {
  void (*releaseGraphics)();          // graphic cache, all images, transition graphs
  void (*reloadCommonEvents)();       // test play: common events reloaded and re-optimised
  void (*reloadDatabases)();          // the three Databases and their name indexes
  // The orderly end of the program (does not return).
  void (*shutdownGame)();
};

extern LiveLoadSeams gLiveLoadSeams;

void ResetLiveLoadSeams();
