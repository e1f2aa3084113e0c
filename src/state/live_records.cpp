// The live run state and system state. Defined together so that the system
// state (whose main interpreter clears the run state's pointers to it when
// destroyed) is destroyed before the run state at exit. Both start with
// their field defaults; start-up builds them (ResetRunState,
// RebuildGameSystem).
#include <new>

#include "state/game_system.h"
#include "state/run_state.h"

Game_RunState gGameRunState{StaticInitTag{}};
Game_System gGameSystem{StaticInitTag{}};

void RebuildGameSystem() {
  gGameSystem.~Game_System();
  new (&gGameSystem) Game_System();
}
