// Font handles over FreeType: one face per font at its pixel size, glyphs
// rendered once into coverage bitmaps (with the edge grown around them) and
// kept in the font's cache.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "platform/platform.h"
#include "platform/text/font_internal.h"
#include "platform/text/font_record.h"
#include "platform/text/fonts.h"

namespace {

constexpr size_t kGlyphCacheLimit = 8192;

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Faces by file, shared by every font of that file: a face holds the file's
// tables (a megabyte or more for a Japanese face), so a game's many font
// sizes, each with its fallback, would otherwise hold a copy each. Every
// font has a size object of its own on the shared face.
struct SharedFace {
  FT_Face face = nullptr;
  int32_t users = 0;
};

std::mutex& SharedFacesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::pair<std::string, int>, SharedFace>& SharedFaces() {
  static auto* faces = new std::map<std::pair<std::string, int>, SharedFace>();  // outlives every font
  return *faces;
}

void ReleaseFace(FT_Face face) {
  std::lock_guard lock(SharedFacesMutex());
  auto& faces = SharedFaces();
  for (auto it = faces.begin(); it != faces.end(); ++it) {
    if (it->second.face != face) continue;
    if (--it->second.users <= 0) {
      FT_Done_Face(face);
      faces.erase(it);
    }
    return;
  }
}

// The shared face of the file with a new size object of `size` pixels,
// active; false (nothing held) when either cannot be made.
bool OpenFace(const FontFaceFile& file, int32_t size, void*& faceOut, void*& sizeOut) {
  if (file.path.empty() || !Library()) return false;
  FT_Face face = nullptr;
  {
    std::lock_guard lock(SharedFacesMutex());
    SharedFace& shared = SharedFaces()[{file.path, file.index}];
    if (!shared.face && FT_New_Face(Library(), file.path.c_str(), file.index, &shared.face) != 0) {
      SharedFaces().erase({file.path, file.index});
      return false;
    }
    ++shared.users;
    face = shared.face;
  }
  FT_Size own = nullptr;
  if (FT_New_Size(face, &own) != 0) {
    ReleaseFace(face);
    return false;
  }
  FT_Activate_Size(own);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
    FT_Done_Size(own);
    ReleaseFace(face);
    return false;
  }
  faceOut = face;
  sizeOut = own;
  return true;
}

void CloseFace(void* face, void* size) {
  if (!face) return;
  if (size) FT_Done_Size(static_cast<FT_Size>(size));
  ReleaseFace(static_cast<FT_Face>(face));
}

// Where the baseline sits below the top of the line cell, as a share of the
// size: the typographic ascent over ascent plus descent (the em box), else
// the horizontal header's.
double AscentShare(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 && os2->sTypoAscender - os2->sTypoDescender > 0)
    return double(os2->sTypoAscender) / (os2->sTypoAscender - os2->sTypoDescender);
  if (face->ascender > 0 && face->ascender - face->descender > 0)
    return double(face->ascender) / (face->ascender - face->descender);
  return 0.8;
}

// Grows the coverage by `radius` pixels (round brush).
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& in, int32_t w, int32_t h, int32_t radius) {
  std::vector<uint8_t> out(in.size(), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t best = 0;
      for (int32_t dy = -radius; dy <= radius; ++dy) {
        int32_t yy = y + dy;
        if (yy < 0 || yy >= h) continue;
        for (int32_t dx = -radius; dx <= radius; ++dx) {
          int32_t xx = x + dx;
          if (xx < 0 || xx >= w || dx * dx + dy * dy > radius * radius + radius) continue;
          best = std::max(best, in[static_cast<size_t>(yy) * w + xx]);
        }
      }
      out[static_cast<size_t>(y) * w + x] = best;
    }
  return out;
}

}  // namespace

FontRecord::~FontRecord() {
  CloseFace(face, faceSize);
  CloseFace(fallback, fallbackSize);
}

std::string FontRecord::Dump() const { return "font " + family + " " + std::to_string(size); }

bool FontRecord::Open(const FontFaceFile& file) {
  if (!OpenFace(file, size, face, faceSize)) return false;
  family = file.family;
  ascent = static_cast<int32_t>(std::lround(size * AscentShare(static_cast<FT_Face>(face))));
  return true;
}

const FontGlyph& FontRecord::Glyph(char32_t code) {
  auto it = glyphs.find(code);
  if (it != glyphs.end()) return it->second;
  if (glyphs.size() >= kGlyphCacheLimit) glyphs.clear();
  FontGlyph& g = glyphs[code];
  FT_Face use = static_cast<FT_Face>(face);
  FT_UInt index = FT_Get_Char_Index(use, code);
  if (index == 0) {
    if (!fallbackTried) {
      fallbackTried = true;
      OpenFace(FallbackFontFace(), size, fallback, fallbackSize);
    }
    if (fallback) {
      FT_UInt other = FT_Get_Char_Index(static_cast<FT_Face>(fallback), code);
      if (other != 0) {
        use = static_cast<FT_Face>(fallback);
        index = other;
      }
    }
  }
  // The face is shared: this font's size is made the active one first.
  FT_Activate_Size(static_cast<FT_Size>(use == static_cast<FT_Face>(face) ? faceSize : fallbackSize));
  const bool mono = !antiAlias;
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(use, index, flags) != 0) return g;
  FT_GlyphSlot slot = use->glyph;
  if (thickness >= 7 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>((thickness - 6) * size * 64 / 48));
  g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  const int32_t pad = edge;
  const int32_t w = static_cast<int32_t>(bm.width), h = static_cast<int32_t>(bm.rows);
  g.width = w + 2 * pad;
  g.height = h + 2 * pad;
  g.left = slot->bitmap_left - pad;
  g.top = ascent - slot->bitmap_top - pad;
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    uint8_t* out = g.coverage.data() + static_cast<size_t>(y + pad) * g.width + pad;
    for (int32_t x = 0; x < w; ++x) {
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      else
        out[x] = row[x];
    }
  }
  if (edge > 0) g.edge = Dilate(g.coverage, g.width, g.height, edge);
  return g;
}

FontRecord* FindFont(int32_t handle) {
  RegisterFontHandleKind();
  return PlatformGetHandleRecordAs<FontRecord>(handle, kPlatformFontKind);
}

void RegisterFontHandleKind() {
  static std::once_flag once;
  std::call_once(once, [] { PlatformRegisterHandleType(kPlatformFontKind, "Font", 4096); });
}
