// The commands that act on the map and its characters: transfer (130),
// sound (140), erase event (173), move route (201), rewrite map tiles (242)
// and variable operation+ (124). Each returns the result byte its command
// hands to the dispatcher (1 done, 0 not done).
#pragma once

#include <cstdint>

struct Game_Interpreter;

uint8_t TransferCommand(Game_Interpreter& in);
uint8_t SoundCommand(Game_Interpreter& in);
uint8_t EraseEventCommand(Game_Interpreter& in);
uint8_t MoveRouteCommand(Game_Interpreter& in);
uint8_t RewriteMapTilesCommand(Game_Interpreter& in);
uint8_t VariableOperationPlus(Game_Interpreter& in);
// The off-map position warning of variable operation+ is shown once a run;
// this makes it due again (a new run of the program).
void ResetOffMapWarning();

// The join code of every autotile cell of layer `layer` in the rectangle
// (x0, y0) .. (x1, y1) inclusive, clipped to the map, from its neighbours.
void RejoinAutotiles(int32_t layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t innerX0, int32_t innerY0,
                     int32_t innerX1, int32_t innerY1);
