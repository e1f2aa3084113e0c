// The player's keys. MINIMAL STAND-IN: the input state is not built yet, so
// no key is pressed; this reads gInput once it exists.
#include "world/player_input.h"

PlayerKeys ReadPlayerKeys() { return PlayerKeys{}; }
