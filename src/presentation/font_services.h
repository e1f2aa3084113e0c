// What the system variables and the saved-game loader ask of the fonts
// (implemented in presentation/font_cache.cpp).
#pragma once

struct Game_System;

// Deletes every font and empties the font cache (FontCache::Clear).
void ClearFontCache();
// After a saved game is in place: fonts set up, the cache cleared, icons
// loaded.
void RebuildFontsAfterLoad();
// The saved face requests applied slot by slot (SetFontFace).
void ApplySavedFontFaces(const Game_System& system);
