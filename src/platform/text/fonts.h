// Fonts and text of the platform layer: FreeType faces found through
// fontconfig, with the Windows face names that games ask for mapped to
// installed faces, and glyphs cached per font.
//
// Conventions:
// - Text is UTF-8. A font's size is its pixel height (the em); text drawn at
//   (x, y) has the top of its line cell at y and its baseline at y + the
//   face's ascent scaled to that size.
// - Font types: 0 plain, 1 plain with an edge, 34 anti-aliased, 35
//   anti-aliased with an edge; in general any type of 2 or more is
//   anti-aliased and an odd type has an edge.
// - The edge is the glyph grown by the edge size in pixels (1 when -1 is
//   passed), drawn first in the edge colour; the glyph goes over it.
// - Thickness 0..9 (default 6): 7 and above embolden the outline.
// - A character the face lacks is taken from the CJK fallback face.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kPlatformFontKind = 5;

// Begins reading fontconfig's configuration and font caches on a thread of
// its own, so that the first font look-up need not wait for it; later calls
// do nothing. Every font operation works without it.
void PlatformStartFontSetUp();

// 1 when the face (a family name, or a Windows name that maps to an installed
// face) can be used, else 0. `charSet` is accepted and not used.
int32_t PlatformIsFontInstalled(std::string_view faceUtf8, int32_t charSet = -1);
// The family that a face name resolves to (for logs and tests); empty when
// nothing matches.
std::string PlatformResolveFontFamily(std::string_view faceUtf8);

// A font handle, or -1. `size` -1 takes the default size, `thickness` -1 the
// default thickness, `fontType` -1 the default type, `edgeSize` -1 one pixel;
// `handle` other than -1 is not supported and gives -1.
int32_t PlatformCreateFont(std::string_view faceUtf8, int32_t size, int32_t thickness, int32_t fontType,
                           int32_t charSet = -1, int32_t edgeSize = -1, int32_t italic = 0, int32_t handle = -1);
int32_t PlatformDeleteAllFonts();
int32_t PlatformIsFontHandleValid(int32_t font);
// Glyphs live in ordinary memory shared by every back end: always 1 for a
// live font, 0 otherwise.
int32_t PlatformIsFontCachedInTexture(int32_t font);
int32_t PlatformSetFontCacheCharCount(int32_t count);
int32_t PlatformGetFontSize(int32_t font);

// Default font settings, used by the default-font operations below and by
// PlatformCreateFont's -1 arguments.
int32_t PlatformSetDefaultFont(std::string_view faceUtf8, int32_t charSet = -1);
int32_t PlatformSetDefaultFontSize(int32_t size);
int32_t PlatformSetDefaultFontThickness(int32_t thickness);
int32_t PlatformSetDefaultFontType(int32_t fontType);
// The handle of a font with the current default settings (made on demand).
int32_t PlatformGetDefaultFontHandle();

// Width in pixels of the first `byteCount` bytes of the text (-1: to its
// end); -1 for a bad font. `vertical` is accepted and not used.
int32_t PlatformGetTextWidthWithFont(const char* text, int32_t byteCount, int32_t font, int32_t vertical = 0);
int32_t PlatformGetTextWidth(const char* text, int32_t byteCount = -1);

int32_t PlatformDrawTextWithFont(int32_t x, int32_t y, const char* text, uint32_t color, int32_t font,
                                 uint32_t edgeColor = 0, int32_t vertical = 0);
int32_t PlatformDrawTextScaledF(float x, float y, double scaleX, double scaleY, const char* text, uint32_t color,
                                int32_t font, uint32_t edgeColor = 0, int32_t vertical = 0);
// Scaled, then turned by `angle` radians about the point (centreX, centreY)
// of the unscaled text, which lands on (x, y).
int32_t PlatformDrawTextRotated(int32_t x, int32_t y, double scaleX, double scaleY, int32_t centreX, int32_t centreY,
                                double angle, const char* text, uint32_t color, int32_t font, uint32_t edgeColor = 0,
                                int32_t vertical = 0);
int32_t PlatformDrawText(int32_t x, int32_t y, const char* text, uint32_t color, uint32_t edgeColor = 0);

// Bytes of the character at `text` in the code page (65001 UTF-8; 932, 936,
// 949, 950 double-byte lead bytes; others one byte); 0 at the end of text.
int32_t PlatformGetCharBytes(int32_t codePage, const char* text);

// Fonts of the game folder, added for this process only (fontconfig
// application fonts); 0 or -1.
int32_t PlatformAddPrivateFont(std::string_view pathUtf8);
int32_t PlatformRemovePrivateFont(std::string_view pathUtf8);
