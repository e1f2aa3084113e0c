// Bringing every image the game shows back after the display was lost or
// switched: RestoreGraphics (the platform's restore callback; images keep
// their handles) and ReloadGraphics (after a switch between full screen and
// window; images get new handles).
#pragma once

void RestoreGraphics();
void ReloadGraphics();
