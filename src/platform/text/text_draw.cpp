// Font handles, default font settings, text width and text drawing.
#include <algorithm>
#include <cmath>

#include "platform/owned_handle.h"
#include "platform/render/graphics.h"
#include "platform/render/render_paths.h"
#include "platform/render/renderer.h"
#include "platform/text/font_record.h"
#include "platform/text/fonts.h"

namespace {

// The settings that PlatformCreateFont's -1 arguments and the default-font operations take; the
// size and thickness setters keep them within 1..512 and 0..9, the same ranges that
// PlatformCreateFont accepts or clamps to.
struct DefaultFont {
  std::string face = "MS Gothic";
  int32_t size = 16;
  int32_t thickness = 6;
  int32_t type = 0;
  OwnedHandle handle;  // made on demand with these settings
};

// A function-local static, so the defaults exist from the first call, whatever order other statics
// are built in.
DefaultFont& Defaults() {
  static DefaultFont d;
  return d;
}

// Every setter calls this, so that PlatformGetDefaultFontHandle makes a font with the changed
// settings instead of handing out the old one.
void ForgetDefaultHandle() { Defaults().handle.reset(); }

// The next character of UTF-8 text within `end`; invalid bytes give U+FFFD
// and one byte.
char32_t NextChar(const char*& p, const char* end) {
  // `cont` checks the bound before each continuation byte, so a sequence cut by `end` gives U+FFFD
  // and one byte; lead bytes 0xC0, 0xC1 and 0xF5 and above never start a character.
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  size_t left = static_cast<size_t>(end - p);
  uint8_t b = u[0];
  auto cont = [&](size_t i) { return i < left && (u[i] & 0xC0) == 0x80; };
  if (b < 0x80) {
    p += 1;
    return b;
  }
  if (b >= 0xC2 && b <= 0xDF && cont(1)) {
    p += 2;
    return ((b & 0x1F) << 6) | (u[1] & 0x3F);
  }
  if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
    // E3 81 82 gives (3 << 12) | (1 << 6) | 2 = U+3042 over three bytes; overlong results below
    // U+0800 and the surrogates D800..DFFF fall through to U+FFFD.
    char32_t c = ((b & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      p += 3;
      return c;
    }
  }
  if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    // Four-byte forms must land in U+10000..U+10FFFF; overlong forms and too-large values after a
    // 0xF4 lead give U+FFFD.
    char32_t c = ((b & 0x07) << 18) | ((u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      p += 4;
      return c;
    }
  }
  p += 1;
  return 0xFFFD;
}

const char* TextEnd(const char* text, int32_t byteCount) {
  // The length stops at the first NUL, so -1 or a byteCount past it ends at the NUL and the text
  // is never read beyond its terminator.
  size_t len = std::char_traits<char>::length(text);
  if (byteCount >= 0) len = std::min(len, static_cast<size_t>(byteCount));
  return text + len;
}

// Line breaks are skipped without moving the pen, so text with newlines is measured and drawn as
// one line.
bool Drawable(char32_t c) { return c != '\n' && c != '\r'; }

// Draws each glyph through `place`, which maps a glyph bitmap placed at
// (left, top) of the unscaled text to the target. Edges go first so that no
// glyph is covered by its neighbour's edge.
template <class Place>
void DrawGlyphs(FontRecord& font, const char* text, uint32_t color, uint32_t edgeColor, Place&& place) {
  const char* end = TextEnd(text, -1);
  // Without an edge the loop starts at pass 1 and only coverage is drawn; with one, pass 0 draws
  // every edge and pass 1 every glyph, each restarting the pen at 0 so both place a character at
  // the same x.
  for (int pass = font.edge > 0 ? 0 : 1; pass < 2; ++pass) {
    int32_t pen = 0;
    for (const char* p = text; p < end;) {
      char32_t c = NextChar(p, end);
      if (!Drawable(c)) continue;
      const FontGlyph& g = font.Glyph(c);
      const auto& bitmap = pass == 0 ? g.edge : g.coverage;
      // Glyphs with no bitmap, such as a space, still advance the pen.
      if (!bitmap.empty()) place(pass == 0 ? edgeColor : color, bitmap.data(), g.width, g.height, pen + g.left, g.top);
      pen += g.advance;
    }
  }
}

int32_t DrawTransformed(double x, double y, double scaleX, double scaleY, double centreX, double centreY, double angle,
                        const char* text, uint32_t color, int32_t font, uint32_t edgeColor) {
  FontRecord* f = FindFont(font);
  if (!f || !text) return -1;
  // Cosine and sine are taken once for all the glyphs.
  const double c = std::cos(angle), s = std::sin(angle);
  DrawGlyphs(*f, text, color, edgeColor,
             [&](uint32_t col, const uint8_t* cov, int32_t w, int32_t h, int32_t left, int32_t top) {
               AffineMap m;
               // The row direction u and the column direction v are the rotated axes, each
               // stretched by its own scale.
               m.ux = c * scaleX;
               m.uy = s * scaleX;
               m.vx = -s * scaleY;
               m.vy = c * scaleY;
               // The bitmap's corner is taken relative to the centre, scaled, turned and moved to
               // (x, y): with angle 0, scale 2 and centre (0, 0), a bitmap at left 10, top 3 lands
               // at (x + 20, y + 6).
               double qx = left - centreX, qy = top - centreY;
               m.ox = x + c * scaleX * qx - s * scaleY * qy;
               m.oy = y + s * scaleX * qx + c * scaleY * qy;
               DrawCoverageMapped(col, cov, w, h, m);
             });
  return 0;
}

}  // namespace

int32_t PlatformCreateFont(std::string_view faceUtf8, int32_t size, int32_t thickness, int32_t fontType, int32_t,
                           int32_t edgeSize, int32_t, int32_t handle) {
  if (handle != -1) return -1;
  auto& d = Defaults();
  // Negative size, thickness and type take the defaults; size is checked after that, so an
  // explicit 0 or 600 gives -1.
  if (size < 0) size = d.size;
  if (thickness < 0) thickness = d.thickness;
  if (fontType < 0) fontType = d.type;
  if (size < 1 || size > 512) return -1;
  std::string face = faceUtf8.empty() ? d.face : std::string(faceUtf8);
  FontFaceFile file = ResolveFontFace(face);
  // A face that resolves to no file is replaced by the fallback face rather than failing.
  if (file.path.empty()) file = FallbackFontFace();
  auto record = std::make_unique<FontRecord>();
  record->size = size;
  record->thickness = std::clamp(thickness, 0, 9);
  record->antiAlias = fontType >= 2;
  // Only odd types get an edge; edgeSize -1 means one pixel and other sizes are clamped to 0..16,
  // so type 35 with edgeSize 20 gets 16 pixels and type 34 none.
  record->edge = (fontType & 1) ? std::clamp(edgeSize < 0 ? 1 : edgeSize, 0, 16) : 0;
  // When Open fails the record is released by its unique_ptr and no handle is made.
  if (!record->Open(file)) return -1;
  RegisterFontHandleKind();
  return PlatformAddHandle(kPlatformFontKind, std::move(record));
}

int32_t PlatformDeleteAllFonts() {
  RegisterFontHandleKind();
  // The default handle is dropped too, so the next default-font call makes a new font.
  Defaults().handle.reset();
  PlatformDeleteAllHandlesOfKind(kPlatformFontKind);
  return 0;
}

int32_t PlatformIsFontHandleValid(int32_t font) { return FindFont(font) ? 1 : 0; }
int32_t PlatformIsFontCachedInTexture(int32_t font) { return FindFont(font) ? 1 : 0; }
// The count is accepted and not used.
int32_t PlatformSetFontCacheCharCount(int32_t) { return 0; }

int32_t PlatformGetFontSize(int32_t font) {
  FontRecord* f = FindFont(font);
  return f ? f->size : -1;
}

int32_t PlatformSetDefaultFont(std::string_view faceUtf8, int32_t) {
  Defaults().face = std::string(faceUtf8);
  ForgetDefaultHandle();
  return 0;
}

int32_t PlatformSetDefaultFontSize(int32_t size) {
  Defaults().size = std::clamp(size, 1, 512);
  ForgetDefaultHandle();
  return 0;
}

int32_t PlatformSetDefaultFontThickness(int32_t thickness) {
  Defaults().thickness = std::clamp(thickness, 0, 9);
  ForgetDefaultHandle();
  return 0;
}

int32_t PlatformSetDefaultFontType(int32_t fontType) {
  Defaults().type = std::max(0, fontType);
  ForgetDefaultHandle();
  return 0;
}

int32_t PlatformGetDefaultFontHandle() {
  auto& d = Defaults();
  // A new default font is made when none is held or the held one no longer names a live font, such
  // as after PlatformDeleteAllFonts.
  if (!d.handle || !FindFont(d.handle.get())) d.handle.reset(PlatformCreateFont(d.face, d.size, d.thickness, d.type));
  return d.handle.get();
}

int32_t PlatformGetTextWidthWithFont(const char* text, int32_t byteCount, int32_t font, int32_t) {
  FontRecord* f = FindFont(font);
  if (!f || !text) return -1;
  const char* end = TextEnd(text, byteCount);
  int32_t width = 0;
  for (const char* p = text; p < end;) {
    char32_t c = NextChar(p, end);
    // The width is the plain sum of the drawable characters' advances, with no pair adjustment.
    if (Drawable(c)) width += f->Glyph(c).advance;
  }
  return width;
}

int32_t PlatformGetTextWidth(const char* text, int32_t byteCount) {
  return PlatformGetTextWidthWithFont(text, byteCount, PlatformGetDefaultFontHandle());
}

int32_t PlatformDrawTextWithFont(int32_t x, int32_t y, const char* text, uint32_t color, int32_t font,
                                 uint32_t edgeColor, int32_t) {
  FontRecord* f = FindFont(font);
  if (!f || !text) return -1;
  // Target and blend settings are looked up once for all the glyphs.
  const CoverageDraw draw;
  DrawGlyphs(*f, text, color, edgeColor,
             [&](uint32_t col, const uint8_t* cov, int32_t w, int32_t h, int32_t left, int32_t top) {
               // Bitmaps go at whole-pixel offsets from (x, y), unscaled.
               draw.Draw(col, cov, w, h, x + left, y + top);
             });
  return 0;
}

int32_t PlatformDrawTextScaledF(float x, float y, double scaleX, double scaleY, const char* text, uint32_t color,
                                int32_t font, uint32_t edgeColor, int32_t) {
  // Unit scale at whole coordinates takes the unscaled path; x of 10.5 or a scale of 2 goes
  // through the affine draw with angle 0 and centre (0, 0).
  if (scaleX == 1.0 && scaleY == 1.0 && x == std::floor(x) && y == std::floor(y))
    return PlatformDrawTextWithFont(static_cast<int32_t>(x), static_cast<int32_t>(y), text, color, font, edgeColor);
  return DrawTransformed(x, y, scaleX, scaleY, 0, 0, 0, text, color, font, edgeColor);
}

int32_t PlatformDrawTextRotated(int32_t x, int32_t y, double scaleX, double scaleY, int32_t centreX, int32_t centreY,
                                double angle, const char* text, uint32_t color, int32_t font, uint32_t edgeColor,
                                int32_t) {
  return DrawTransformed(x, y, scaleX, scaleY, centreX, centreY, angle, text, color, font, edgeColor);
}

int32_t PlatformDrawText(int32_t x, int32_t y, const char* text, uint32_t color, uint32_t edgeColor) {
  return PlatformDrawTextWithFont(x, y, text, color, PlatformGetDefaultFontHandle(), edgeColor);
}

int32_t PlatformGetCharBytes(int32_t codePage, const char* text) {
  // Null or empty text counts as 0 bytes.
  if (!text || !*text) return 0;
  const auto b = static_cast<uint8_t>(text[0]);
  // trail(n) counts up to n bytes but stops at a NUL: code page 932 text of 0x82 followed by its
  // terminator gives 1, not 2.
  auto trail = [&](int32_t n) {
    for (int32_t i = 1; i < n; ++i)
      if (!text[i]) return i;  // a cut character ends at the text's end
    return n;
  };
  switch (codePage) {
    case 65001:
      if (b < 0x80) return 1;
      // Only the lead byte is classified; the following bytes are counted without checking that
      // they are continuation bytes.
      if (b >= 0xC2 && b <= 0xDF) return trail(2);
      if (b >= 0xE0 && b <= 0xEF) return trail(3);
      if (b >= 0xF0 && b <= 0xF4) return trail(4);
      return 1;
    // Lead bytes 0x81..0x9F and 0xE0..0xFC start two-byte characters; any other byte is one.
    case 932: return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? trail(2) : 1;
    case 936:
    case 949:
    // These three code pages share the lead range 0x81..0xFE.
    case 950: return (b >= 0x81 && b <= 0xFE) ? trail(2) : 1;
    // Unknown code pages count every byte as one character.
    default: return 1;
  }
}
