// One layout pass of a TextBlock: the state that starts anew in every pass
// and the steps shared by the code handlers, glyphs, images and ruby.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/text_block.h"

struct TextPass {
  TextBlock& block;
  bool drawing = false;
  double angle = 0.0;
  double scaleX = 1.0;
  double scaleY = 1.0;

  int32_t antiAlias = 1;
  int32_t narrowing = 0;
  bool spacingSet = false;  // a line-spacing code replaced the default gap
  int32_t lineSpacing = 0;
  int32_t alignment = 0;  // 0 left, 1 centred, 2 right
  int32_t characterSpacing = 0;
  int32_t verticalMul = 2;
  int32_t iconSize = 100;
  int32_t indentX = 0;
  int32_t shadowOffset = 0;
  bool instant = false;
  int32_t lineMax = 0;
  int32_t drawnItems = 0;

  // The screen the culling tests use.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;

  // Alignment offset of the current line in screen units.
  int32_t AlignOffset() const;
  // Where an item of `height` at pen x `penX` is placed (before rotation).
  double PlaceX(int32_t penX) const;
  double PlaceY(int32_t height) const;
  // The rotated position of a placed point (the origin is the centre).
  void Rotate(double& x, double& y) const;
  // The culling tests of glyphs and of icons and images.
  bool GlyphOnScreen(double x) const;
  bool ItemOnScreen(int32_t width, int32_t height) const;
  // The font of the current slot, size, outline and anti-alias mode.
  int32_t Font() const;
};

// Lays out one glyph: `ch` is its bytes. `checked` is false for ruby text,
// which is drawn without the culling and glyph-cache tests.
void LayOutGlyph(TextPass& pass, std::string_view ch, bool checked = true);
// Draws `text` with `font` at pen position (penX, the line's baseline row)
// in the current colours, shadow first; the result of the glyph call.
int32_t DrawGlyphText(TextPass& pass, std::string_view text, int32_t font, double x, double y, uint32_t colour);
// An icon code (kinds 22 and 31) at the current position; `small` for the
// second form. The code's digits have been read into `number`.
void LayOutIcon(TextPass& pass, int32_t number, bool small);
// An inline image code (kinds 23 and 34): reads the name from `pos`.
void LayOutImage(TextPass& pass, bool small);
// A ruby pair (kind 9): base text, ",", reading, "]" from `pos`.
void LayOutRuby(TextPass& pass);
// The glyph colour of the current colour index (white when the table has
// no entry for it).
uint32_t GlyphColour(const TextBlock& block, int32_t index);
