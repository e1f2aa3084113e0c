// The data overlay of test play, drawn while F8 is held: the counts of
// pictures, images and sounds, the running parallel common events and
// event chain, and the file names of the loaded pictures and sprites.
#pragma once

void DrawDataOverlay();
