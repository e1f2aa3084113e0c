// The record behind a font handle and its glyph cache.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/text/font_internal.h"

struct FontGlyph {
  // Bitmaps of width x height bytes, top left at (pen x + left, line top + top);
  // both include the edge padding. `edge` is empty without an edge.
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t advance = 0;
  std::vector<uint8_t> coverage;
  std::vector<uint8_t> edge;
};

struct FontRecord : PlatformHandleRecord {
  ~FontRecord() override;
  std::string Dump() const override;
  bool Open(const FontFaceFile& file);
  const FontGlyph& Glyph(char32_t code);

  void* face = nullptr;          // FT_Face, shared by the fonts of its file
  void* faceSize = nullptr;      // FT_Size of this font on it
  void* fallback = nullptr;      // FT_Face for characters the face lacks (shared too)
  void* fallbackSize = nullptr;  // FT_Size of this font on it
  bool fallbackTried = false;
  std::string family;
  int32_t size = 16;
  int32_t thickness = 6;
  int32_t edge = 0;  // edge width in pixels, 0 = none
  bool antiAlias = true;
  int32_t ascent = 0;
  std::unordered_map<char32_t, FontGlyph> glyphs;
};

FontRecord* FindFont(int32_t handle);
void RegisterFontHandleKind();
