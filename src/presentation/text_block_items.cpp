// What a TextBlock pass places: glyphs with shadow and outline, icons,
// inline images (whole, cut, animated or divided) and ruby.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/path_utils.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/text_code_escapes.h"
#include "platform/render/graphics.h"
#include "platform/text/fonts.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "presentation/text_block_pass.h"
#include "presentation/text_codes.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace {

// Truncates toward zero; every placed coordinate goes through this cast.
int32_t Truncate(double v) { return static_cast<int32_t>(v); }

// Returns the measured pen x of the current line, or 0 when the line has no recorded metrics;
// AlignOffset reads it.
int32_t LinePenX(const TextBlock& b) {
  return b.line >= 0 && static_cast<size_t>(b.line) < b.linePenX.size() ? b.linePenX[static_cast<size_t>(b.line)] : 0;
}

// Draws text at a placed position: rotated, scaled or plain as the pass
// asks; `offset` (the shadow) is added after scaling and rotation.
int32_t DrawPlaced(const TextPass& p, const std::string& text, int32_t font, double x, double y, int32_t offset,
                   uint32_t colour, uint32_t edge) {
  // The point is rotated about the block origin first, and the shadow offset is added after
  // rotation.
  if (p.angle != 0.0) {
    p.Rotate(x, y);
    return PlatformDrawTextRotated(Truncate(x) + offset, Truncate(y) + offset, p.scaleX, p.scaleY, 0, 0, p.angle,
                                   text.c_str(), colour, font, edge);
  }
  // Unscaled text is placed at integer positions, while scaled text keeps fractional positions as
  // floats.
  if (p.scaleX == 1.0 && p.scaleY == 1.0)
    return PlatformDrawTextWithFont(Truncate(x) + offset, Truncate(y) + offset, text.c_str(), colour, font, edge);
  return PlatformDrawTextScaledF(static_cast<float>(x + offset), static_cast<float>(y + offset), p.scaleX, p.scaleY,
                                 text.c_str(), colour, font, edge);
}

// A character's advance is its font width, plus 2 for a space when an edge is drawn, less sizeMul
// x narrowing / 2 and sizeMul x spacing / 4 per byte, counting at most two bytes. For example,
// width 24, sizeMul 2, narrowing 2, spacing 4 and a 3-byte character give 24 - 2 - 4 = 18. The
// result can be negative.
int32_t Advance(const TextPass& p, std::string_view ch, int32_t font) {
  const TextBlock& b = p.block;
  const auto n = static_cast<int32_t>(ch.size());
  const int32_t w = std::max(0, PlatformGetTextWidthWithFont(ch.data(), n, font, 0));
  const int32_t e = b.edgeWidth != 0 && ch == " " ? 2 : 0;
  const int32_t u = std::min(n, 2);
  return w + e - b.sizeMul * p.narrowing / 2 - b.sizeMul * u * p.characterSpacing / 4;
}

// The number in up to four characters at `at` (digits after an optional sign).
int32_t NumberAt(const std::string& s, size_t at, size_t* end = nullptr) {
  // The four-character limit includes the sign, so "-12345" reads -123. No digits gives 0, and end
  // points just past what was read.
  size_t i = at;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  const size_t limit = at + 4;
  while (i < s.size() && i < limit && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  if (end) *end = i;
  return static_cast<int32_t>(negative ? -v : v);
}

// The part of an image an inline image shows: a prefix "<CUT/X..>",
// "<ANIME/X..>" or "<DIV/X..>" before the file name picks a rectangle.
struct ImagePart {
  std::string file;
  enum { Whole, Cut, Anime, Div } kind = Whole;
  int32_t a = 0, b = 0, c = 0, d = 0;  // cut: x1 x2 y1 y2; grid: columns rows wait/number
};

ImagePart ParseImageName(const std::string& name) {
  ImagePart part;
  part.file = name;
  // A name that does not start with '<' or has no '>' is a whole image, and the full name is its
  // file.
  if (name.empty() || name[0] != '<') return part;
  const size_t close = name.find('>');
  if (close == std::string::npos) return part;
  const std::string head = name.substr(0, close + 1);
  size_t at = 0;
  // Reads "<key>" then numbers separated by the given marks.
  const auto expect = [&](std::string_view mark) {
    if (head.compare(at, mark.size(), mark) != 0) return false;
    at += mark.size();
    return true;
  };
  const auto number = [&](int32_t& out) {
    size_t end = at;
    out = NumberAt(head, at, &end);
    at = end;
  };
  // For example, "<CUT/X10-50/Y0-20>pic.png" gives a 10, b 50, c 0, d 20 and the file "pic.png".
  // If a separator is missing, the part stays whole and keeps the full name.
  if (head.rfind("<CUT/X", 0) == 0 && name.size() >= 14) {
    at = 6;
    number(part.a);
    if (!expect("-")) return part;
    number(part.b);
    if (!expect("/Y")) return part;
    number(part.c);
    if (!expect("-")) return part;
    number(part.d);
    part.kind = ImagePart::Cut;
  } else if ((head.rfind("<ANIME/X", 0) == 0 && name.size() >= 14) ||
             (head.rfind("<DIV/X", 0) == 0 && name.size() >= 12)) {
    // For example, "<ANIME/X4/Y2/8>" gives 4 columns, 2 rows and a wait of 8; for DIV the third
    // number selects a cell.
    const bool anime = head[1] == 'A';
    at = anime ? 8 : 6;
    number(part.a);
    if (!expect("/Y")) return part;
    number(part.b);
    if (!expect("/")) return part;
    number(part.c);
    part.kind = anime ? ImagePart::Anime : ImagePart::Div;
  } else {
    return part;
  }
  part.file = name.substr(close + 1);
  return part;
}

// The rectangle of the image the part shows, clamped to the image.
void PartRect(const ImagePart& part, int32_t width, int32_t height, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
  x = 0;
  y = 0;
  w = width;
  h = height;
  if (part.kind == ImagePart::Cut) {
    x = std::clamp(part.a, 0, width);
    y = std::clamp(part.c, 0, height);
    // For example, an image 100 wide cut at x 10..50 gives x 10 and w 40. An end past the edge is
    // cut to width - x, and an end below the start gives width 0.
    w = std::clamp(std::min(part.b - part.a, width), 0, width - x);
    h = std::clamp(std::min(part.d - part.c, height), 0, height - y);
    return;
  }
  if (part.kind == ImagePart::Whole) return;
  // A grid of at least one cell each way. For example, 100 x 60 with 4 columns and 2 rows gives 25
  // x 30 cells, 4 per row and 8 in all.
  const int32_t cols = std::max(1, part.a);
  const int32_t rows = std::max(1, part.b);
  w = std::max(1, width / cols);
  h = std::max(1, height / rows);
  const int32_t perRow = std::max(1, width / w);
  const int32_t count = std::max(1, perRow * (height / h));
  int32_t cell = 0;
  if (part.kind == ImagePart::Anime) {
    const int32_t wait = std::max(1, part.c);
    // An animation shows cell (frameCounter / wait) mod count; for example, frame 50 with wait 8
    // and count 8 gives cell 6. A divided image shows its 1-based number, clamped into 1..count.
    cell = (std::max(0, gGameSystem.frameCounter) / wait) % count;
  } else {
    cell = std::clamp(part.c, 1, count) - 1;
  }
  // Cells are numbered row by row, so cell 6 with 4 per row sits at column 2, row 1.
  x = cell % perRow * w;
  y = cell / perRow * h;
}

// Places and draws an icon or image of drawn size w x h; `advance` is the
// width the pen moves by.
void PlaceItem(TextPass& p, int32_t image, int32_t w, int32_t h, int32_t advance, bool small) {
  TextBlock& b = p.block;
  // A small item is drawn with filter 0. The block's filter is restored afterwards: 0 when
  // nearestFilterOwner is 1, otherwise the game's smooth-scaling setting.
  if (p.drawing && small) PlatformSetDrawFilter(0);
  // The line grows to the tallest item on measuring passes as well, so measuring and drawing use
  // the same line height.
  p.lineMax = std::max(p.lineMax, h);
  // Rotated items skip the on-screen test, because that test uses the unrotated position.
  if (p.drawing && image > 0 && (p.angle != 0.0 || p.ItemOnScreen(w, h))) {
    const int32_t a = p.AlignOffset();
    const double ox = b.originX + a;
    const int32_t x1 = Truncate(ox + p.scaleX * b.penX);
    if (p.angle != 0.0) {
      double x = x1;
      // The item's bottom sits on the line's bottom: the line top plus lineMax, less the item
      // height.
      double y = Truncate(b.originY + p.scaleY * (b.penY + p.lineMax - h));
      p.Rotate(x, y);
      const double scale = gPixelScale * p.iconSize / 100.0;
      PlatformDrawImageRotated(Truncate(x), Truncate(y), 0, 0, p.scaleX * scale, p.scaleY * scale, p.angle, image, 1);
    } else if (gTextScalePercent != 200) {
      const int32_t y1 = Truncate(b.originY + p.scaleY * (b.penY + p.lineMax - h));
      // The right edge is the pen plus sizeMul x w / 2, which converts the width the same way pen
      // positions are converted.
      const int32_t x2 = Truncate(ox + p.scaleX * (b.penX + b.sizeMul * w / 2));
      const int32_t y2 = Truncate(b.originY + p.scaleY * (b.penY + p.lineMax + (b.sizeMul - 2) * h / 2));
      PlatformDrawImageStretched(x1, y1, x2, y2, image, 1);
    } else {
      // At 200 percent the width is scaled by verticalMul / gPixelScale, and the item hangs upward
      // by its height from the line bottom y2.
      const int32_t x2 = Truncate(ox + p.scaleX * (b.penX + w * p.verticalMul / std::max(1, gPixelScale)));
      const int32_t y2 = Truncate(b.originY + p.scaleY * (b.penY + p.lineMax * p.verticalMul / 2));
      const int32_t y1 = Truncate(y2 - p.scaleY * h);
      PlatformDrawImageStretched(x1, y1, x2, y2, image, 1);
    }
  }
  // The pen moves by the advance in layout units, less half the narrowing; for example, an advance
  // of 32 at sizeMul 2 with narrowing 2 moves 30.
  b.penX += b.sizeMul * advance / 2 - b.sizeMul * p.narrowing / 2;
  ++p.drawnItems;
  if (p.drawing && small) {
    PlatformSetDrawFilter(b.nearestFilterOwner == 1 ? 0 : gGameBasicData.SmoothScaling());
  }
  // Only measuring passes record line metrics, and drawing passes reuse them.
  if (!p.drawing) b.RecordLineMetrics(p.lineMax);
}

// Names of inline images that could not be loaded: reported and tried once
// (until the graphic cache is emptied), not every frame.
std::set<std::string>& MissingImages() {
  static std::set<std::string> missing;
  return missing;
}

// The place names the map event and the common event only when each is not -1, and always names
// the line.
void ReportMissingImage(const TextBlock& b, const std::string& name) {
  std::string where = GetMessageText("処理地点:【");
  if (b.eventMapId != -1) where += FormatText(GetMessageText("マップEv %d "), {b.eventMapId});
  if (b.eventCommonId != -1) where += FormatText(GetMessageText("コモンEv %d "), {b.eventCommonId});
  where += FormatText(GetMessageText("行 %d 】"), {b.eventLine});
  ReportError(1, GetMessageText("【エラー】\\i,\\iS,\\img,\\imgSで指定されたファイルが見つかりません！"), name, where);
}

}  // namespace

// A line is shifted by its shortfall against the widest line, times alignment / 2, so 0 leaves it,
// 1 centres it and 2 right-aligns it. For example, a widest pen of 200, this line at 120 and
// alignment 1 at scale 1 give 40.
int32_t TextPass::AlignOffset() const {
  return Truncate(scaleX * (block.maxLinePenX - LinePenX(block)) * alignment * 0.5);
}

double TextPass::PlaceX(int32_t penX) const { return block.originX + AlignOffset() + scaleX * penX; }

// The item is lowered by (lineMax - height) x verticalMul / 2, so at verticalMul 2 it sits on the
// line bottom.
double TextPass::PlaceY(int32_t height) const {
  return block.originY + scaleY * (block.penY + (lineMax - height) * verticalMul / 2);
}

// Rotates the point about the block origin by `angle` radians.
void TextPass::Rotate(double& x, double& y) const {
  const double dx = x - block.originX;
  const double dy = y - block.originY;
  x = block.originX + dx * std::cos(angle) - dy * std::sin(angle);
  y = block.originY + dx * std::sin(angle) + dy * std::cos(angle);
}

// Allows a margin of pixel scale x (two tiles plus the scaled font size) to the left and above;
// the right and bottom test only against the screen size.
bool TextPass::GlyphOnScreen(double x) const {
  const int32_t m = std::max(1, gPixelScale);
  const int32_t t = 2 * gTileSize;
  const TextBlock& b = block;
  const double y = b.originY + Truncate(scaleY * (b.penY + lineMax - b.fontSize));
  return y < screenHeight && y > -m * (t + Truncate(scaleY * b.fontSize)) &&
         x > -m * (t + Truncate(scaleX * b.fontSize)) && x < screenWidth;
}

// Uses the same margins as GlyphOnScreen, with the item's own width and height in place of the
// font size.
bool TextPass::ItemOnScreen(int32_t width, int32_t height) const {
  const int32_t m = std::max(1, gPixelScale);
  const int32_t t = 2 * gTileSize;
  const TextBlock& b = block;
  const double x = b.originX + Truncate(scaleX * b.penX);
  const double y = b.originY + Truncate(scaleY * (b.penY + lineMax - height));
  return x > -m * (t + Truncate(scaleX * width)) && x < screenWidth && y < screenHeight &&
         y > -m * (Truncate(scaleY * height) + t);
}

// The font is taken at fontSize x sizeMul / 2 pixels, with the game's thickness, the block's edge
// width and the pass's anti-aliasing.
int32_t TextPass::Font() const {
  return gFontCache.Get(block.fontSlot, block.fontSize * block.sizeMul / 2, gGameSystem.fontThickness, block.edgeWidth,
                        antiAlias);
}

// Unlike GetTextColor, an index outside the table gives white instead of black.
uint32_t GlyphColour(const TextBlock& block, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= block.colourTable.size()) return PlatformGetColorCode(255, 255, 255);
  return block.colourTable[static_cast<size_t>(index)];
}

// When its offset is above 0, the shadow is drawn first in the shadow colour for both fill and
// edge, so the glyph covers it. The result is that of the glyph's own draw.
int32_t DrawGlyphText(TextPass& p, std::string_view text, int32_t font, double x, double y, uint32_t colour) {
  const TextBlock& b = p.block;
  const std::string s(text);
  if (p.shadowOffset > 0) {
    const uint32_t shadow = GetTextColor(b.colourTable, b.shadowColourIndex);
    DrawPlaced(p, s, font, x, y, p.shadowOffset, shadow, shadow);
  }
  return DrawPlaced(p, s, font, x, y, 0, colour, GetTextColor(b.colourTable, b.edgeColourIndex));
}

// Lays out one character: it grows the line to the font size, draws on drawing passes, advances
// the pen, and records metrics on measuring passes. `checked` turns on culling, the cache test and
// error reports; ruby base characters pass false.
void LayOutGlyph(TextPass& p, std::string_view ch, bool checked) {
  TextBlock& b = p.block;
  p.lineMax = std::max(p.lineMax, b.fontSize);
  const int32_t font = p.Font();
  ++p.drawnItems;
  if (p.drawing) {
    const double x = p.PlaceX(b.penX);
    const double y = p.PlaceY(b.fontSize);
    if (!checked || p.angle != 0.0 || p.GlyphOnScreen(x)) {
      // The glyph cache lives in a texture only when drawing in hardware.
      if (checked && gSoftModeFlag == 0 &&
          (PlatformIsFontCachedInTexture(font) == 0 || PlatformIsFontHandleValid(font) == 0)) {
        ReportError(1,
                    FormatText(GetMessageText("次の文字がキャッシュできませんでした。サイズを小さくしてください "
                                              "=>　文字「%s」 フォントサイズ %d"),
                               {std::string(ch), b.fontSize}),
                    "", "");
        // A glyph that can't be cached stops here: the pen does not advance and no metrics are
        // recorded.
        return;
      }
      if (DrawGlyphText(p, ch, font, x, y, GlyphColour(b, b.colourIndex)) == -1 && checked)
        ReportError(1, "Can't Draw Message.", b.pendingText, std::string(ch));
    }
  }
  const int32_t advance = Advance(p, ch, font);
  // A checked glyph always advances, even by a negative amount, while an unchecked one advances
  // only by 0 or more.
  if (checked || advance >= 0) b.penX += advance;
  if (!p.drawing) b.RecordLineMetrics(p.lineMax);
  // In a choice list, the line-height list is resized to the choice count after each glyph,
  // dropping entries or adding zero entries.
  if (b.choiceList != 0) b.lineHeights.resize(static_cast<size_t>(std::max(0, gGameRunState.choiceCount)), 0);
}

void LayOutIcon(TextPass& p, int32_t number, bool small) {
  // Numbers outside 0..9999, beyond the loaded icons, or without a handle draw nothing and move no
  // pen.
  if (number < 0 || number >= 10000 || static_cast<size_t>(number) >= gIconHandles.size() ||
      gIconHandles[static_cast<size_t>(number)] < 1)
    return;
  const auto n = static_cast<size_t>(number);
  // The size scales by iconSize percent, so 24 at 150 gives 36; the pen advances by the drawn
  // width.
  const int32_t w = (n < gIconWidths.size() ? gIconWidths[n] : 0) * p.iconSize / 100;
  const int32_t h = (n < gIconHeights.size() ? gIconHeights[n] : 0) * p.iconSize / 100;
  PlaceItem(p, gIconHandles[n], w, h, w, small);
}

void LayOutImage(TextPass& p, bool small) {
  TextBlock& b = p.block;
  const std::string& t = b.text;
  // The name runs from pos to the next ']' or the end. pos jumps past it, and every one of those
  // bytes counts as a code byte.
  const auto from = static_cast<size_t>(b.pos);
  size_t close = t.find(']', from);
  const size_t end = close == std::string::npos ? t.size() : close;
  const std::string name = TextCodesToEscapes(std::string_view(t).substr(from, end - from));
  const size_t after = close == std::string::npos ? t.size() : close + 1;
  b.codeBytes += static_cast<int32_t>(after - from);  // the name costs no reveal units
  b.pos = static_cast<int32_t>(after);

  const ImagePart part = ParseImageName(name);
  if (gGraphicIndex.empty()) MissingImages().clear();
  // A name already known to be missing is skipped without drawing or moving the pen, although pos
  // has already moved past it.
  if (MissingImages().count(part.file) != 0) return;
  // A name that could leave the data folder is not read: a text may come
  // from anywhere, the files it names may not.
  const int32_t entry =
      IsSafeRelativePath(part.file, 1) && LoadGraphic(1, 1, 0, part.file) != 0 ? GraphicEntryOf(part.file) : -1;
  // The image is the first handle of the graphic's entry; no entry or no handles give -1, and the
  // name is then recorded and reported once.
  const int32_t image = entry >= 0 && !gGraphicHandles[static_cast<size_t>(entry)].empty()
                            ? gGraphicHandles[static_cast<size_t>(entry)][0]
                            : -1;
  if (image < 1) {
    MissingImages().insert(part.file);
    ReportMissingImage(b, part.file);
    return;
  }
  int32_t width = 0;
  int32_t height = 0;
  PlatformGetImageSize(image, &width, &height);
  int32_t x = 0, y = 0, w = width, h = height;
  PartRect(part, width, height, x, y, w, h);
  const int32_t drawnW = w * p.iconSize / 100;
  const int32_t drawnH = h * p.iconSize / 100;
  int32_t advance = drawnW;
  // At 200 percent the advance is multiplied by 2 / gPixelScale in integers: 2 at scale 1 and 1 at
  // scale 2.
  if (gTextScalePercent == 200) advance = advance * (2 / std::max(1, gPixelScale));
  int32_t cell = -1;
  // Cut and grid parts are drawn from an image derived for each item on drawing passes and deleted
  // straight after. Measuring passes size the part without deriving it.
  if (p.drawing && part.kind != ImagePart::Whole && w > 0 && h > 0) cell = PlatformDeriveImage(x, y, w, h, image);
  PlaceItem(p, part.kind == ImagePart::Whole ? image : cell, drawnW, drawnH, advance, small);
  if (cell > 0) PlatformDeleteHandle(cell);
}

// Lays out the base up to ',' as ordinary glyphs, then draws the reading up to ']' above it in the
// ruby size and colour 13. The reading does not move the pen, and the font size and colour are
// restored at the end.
void LayOutRuby(TextPass& p) {
  TextBlock& b = p.block;
  const std::string& t = b.text;
  const auto size = static_cast<int32_t>(t.size());
  const bool current = gDataVersion >= 230;
  p.lineMax = std::max(p.lineMax, b.fontSize);
  if (!p.drawing) b.RecordLineMetrics(p.lineMax);
  p.Font();
  // From data version 230 the code's own bytes count as code bytes; older versions adjust
  // shownCount at the end instead.
  if (current) b.codeBytes += 3;
  const int32_t baseSize = b.fontSize;
  const int32_t baseColour = b.colourIndex;
  const int32_t startX = b.penX;
  const int32_t baseStart = b.pos;

  // The base text, up to ",".
  bool whole = true;
  while (b.pos < size && t[static_cast<size_t>(b.pos)] != ',') {
    const int32_t at = b.pos;
    if (t[static_cast<size_t>(at)] == kTextCodeStart) {  // a code inside the base is stepped over
      const auto span = static_cast<int32_t>(TextCodeSpan(t, static_cast<size_t>(at)));
      b.pos += span;
      b.codeBytes += span;
      continue;
    }
    const auto n = static_cast<int32_t>(TextCharBytes(t, static_cast<size_t>(at)));
    // When drawing from version 230, a base character that is not yet revealed stops the ruby: the
    // reading is not drawn and the size and colour are restored. For example, with shownCount 5
    // and codeBytes 3, a 3-byte character starting at byte 6 gives 9 >= 9 and stops.
    if (p.drawing && current && at + n >= static_cast<int32_t>(b.shownCount) + b.codeBytes + std::max(0, n - 2)) {
      whole = false;
      break;
    }
    b.pos += n;
    // Only the first two bytes of each character count toward the reveal; any further bytes are
    // added to codeBytes.
    b.codeBytes += std::max(0, n - 2);
    LayOutGlyph(p, std::string_view(t).substr(static_cast<size_t>(at), static_cast<size_t>(n)), false);
  }
  if (!whole) {
    b.fontSize = baseSize;
    b.colourIndex = baseColour;
    return;
  }
  const int32_t baseBytes = b.pos - baseStart;
  if (b.pos < size) ++b.pos;  // the ","

  // The reading, up to "]".
  const auto readingStart = static_cast<size_t>(b.pos);
  size_t close = t.find(']', readingStart);
  if (close == std::string::npos) close = t.size();
  const std::string reading = t.substr(readingStart, close - readingStart);
  // The reading ends at ']' or at the end of the text, and pos moves past the ']'.
  b.pos = static_cast<int32_t>(std::min(t.size(), close + 1));
  b.fontSize = b.rubyFontSize;
  const int32_t font = p.Font();
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < reading.size();) {
    const size_t n = TextCharBytes(reading, i);
    chars.emplace_back(std::string_view(reading).substr(i, n));
    i += n;
  }
  const int32_t readingWidth =
      std::max(0, PlatformGetTextWidthWithFont(reading.c_str(), static_cast<int32_t>(reading.size()), font, 0));
  const int32_t baseWidth = b.penX - startX;
  if (p.drawing && !chars.empty()) {
    const uint32_t colour = GlyphColour(b, 13);
    // The reading sits above the base, at lineMax less the base font size and less ruby size x
    // sizeMul / 2.
    const double y = b.originY + p.scaleY * (b.penY + p.lineMax - b.rubyFontSize * b.sizeMul / 2 - baseSize);
    const auto c = static_cast<int32_t>(chars.size());
    // When the base is at least as wide as the reading, each reading character is centred in an
    // equal slot of the base width. For example, a base 60 wide with three characters 10 wide
    // places them at 5, 25 and 45 from the start.
    if (baseWidth >= readingWidth) {
      for (int32_t k = 0; k < c; ++k) {
        const std::string_view ch = chars[static_cast<size_t>(k)];
        const int32_t w =
            std::max(0, PlatformGetTextWidthWithFont(ch.data(), static_cast<int32_t>(ch.size()), font, 0));
        const int32_t penX = startX + Truncate(static_cast<double>(k) / c * baseWidth) + (baseWidth / c - w) / 2;
        DrawGlyphText(p, ch, font, p.PlaceX(penX), y, colour);
      }
    } else {
      // Otherwise the whole reading is centred on the middle of the base.
      const int32_t penX = (b.penX + startX) / 2 - readingWidth / 2;
      DrawGlyphText(p, reading, font, p.PlaceX(penX), y, colour);
    }
  }
  // From version 230 the reading and its closing mark count as code bytes. Before that, a drawing
  // pass raises shownCount to pos less the base bytes, and the base bytes are taken off codeBytes.
  if (current) {
    b.codeBytes += static_cast<int32_t>(reading.size()) + 1;
  } else {
    if (p.drawing) b.shownCount = std::max(b.shownCount, static_cast<double>(b.pos - baseBytes));
    b.codeBytes -= baseBytes;
  }
  b.fontSize = baseSize;
  b.colourIndex = baseColour;
  ++p.drawnItems;
  if (!p.drawing) b.RecordLineMetrics(p.lineMax);
}
