// Puts back every piece of font state that measuring or drawing a text
// reads, so that a text's size never depends on what an earlier test left:
// the font cache and icon lists emptied, the faces chosen anew from the
// basic data as it stands (SetUpFonts), the platform's default font, and the
// game system's text settings as a new game on a 640 x 480 screen has them.
// The process's first game system has no text settings at all (font size
// 0); a rebuilt one takes its font size from the screen size of its time.
#pragma once

void ResetFontState();
