// Steps that the show, string show and move operations share.
#pragma once

#include <cstdint>
#include <string>

struct Game_Picture;

namespace picture_detail {

bool CheckDivisions(Game_Picture& p, int32_t* divX, int32_t* divY);
void RegisterName(Game_Picture& p, const std::string& name);
// moveFramesLeft lowered by the frame step (-1 below 0) and every start
// value taken from what the picture shows now; corners too when asked.
void TakeStartValues(Game_Picture& p, bool corners);
// A picture shown where none was fades in from its new look: the start
// pattern, angle, blend mode, zoom and anchor become the ones just set, the
// start opacity 0, and the start tone the tone unless `colour` keeps it.
// The start place is the caller's.
void TakeFadeInStart(Game_Picture& p, int32_t colour);
void SetProperties(Game_Picture& p, int32_t pattern, int32_t opacity, int32_t zoomX, int32_t zoomY, int32_t angle,
                   int32_t blend, int32_t colour, bool zoomsTogether);
bool PatternFits(const Game_Picture& p);
// The scroll link and the relative rule of a shown position.
void PlaceWithScroll(Game_Picture& p, int32_t flags, uint8_t relative, int32_t* x, int32_t* y);

}  // namespace picture_detail
