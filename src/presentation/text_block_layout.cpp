// The layout frame of TextBlock::Draw: the walk over the text with its
// reveal stops, the effect of every text code on the pass, and new lines.
#include <algorithm>
#include <cmath>

#include "data/database/database.h"
#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "presentation/font_cache.h"
#include "presentation/text_block.h"
#include "presentation/text_block_pass.h"
#include "presentation/text_codes.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace {

// Argument bytes of each kind, skipped after its length and kind bytes.
int32_t ArgumentBytes(uint8_t kind) {
  // The counts match the digit and closing bytes TextCodeWithValue writes for each kind, e.g.
  // colour has three digits plus the closing byte, so 4; the narrowing code is one raw byte; kinds
  // not listed have no arguments and return 0.
  switch (kind) {
    case TextCodeColor:
    case TextCodeSpeed: return 4;
    case TextCodeFontSize:
    case TextCodeLineHeight:
    case TextCodeIcon:
    case TextCodeIconS:
    case TextCodeMoveX:
    case TextCodeMoveY:
    case TextCodeSetXOld:
    case TextCodeSetX:
    case TextCodeSetY:
    case TextCodeEdgeColor:
    case TextCodeEdgeWidth:
    case TextCodeShadowColor:
    case TextCodeIconSize:
    case TextCodeIndentX:
    case TextCodeFontSizeAdd: return 3;
    case TextCodeFont:
    case TextCodeLineSpacing: return 2;
    case TextCodeNarrow: return 1;
    default: return 0;
  }
}

// Only these kinds reach ApplyCode; Draw steps over any other kind by its length byte instead.
bool KnownKind(uint8_t kind) {
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41: return true;
    default: return false;
  }
}

// Each row of system table 12 gives red, green and blue in columns 0 to 2, each clamped to at
// least 0 and packed by the platform; a negative row count leaves the table empty.
void BuildColourTable(TextBlock& b) {
  const int32_t rows = std::max(0, gSystemDatabase.GetDataCount(12));
  b.colourTable.assign(static_cast<size_t>(rows), 0);
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t r = std::max(0, gSystemDatabase.GetNumber(12, i, 0));
    const int32_t g = std::max(0, gSystemDatabase.GetNumber(12, i, 1));
    const int32_t bl = std::max(0, gSystemDatabase.GetNumber(12, i, 2));
    b.colourTable[static_cast<size_t>(i)] = PlatformGetColorCode(r, g, bl);
  }
}

// Lines outside the vector, negative ones included, read as height 0, so callers need not grow
// lineHeights first.
int32_t LineHeightAt(const TextBlock& b, int32_t line) {
  return line >= 0 && static_cast<size_t>(line) < b.lineHeights.size() ? b.lineHeights[static_cast<size_t>(line)] : 0;
}

// Ends the current line: the pen returns to the indent, penY grows by the tallest item of the line
// and then by the line gap, and the next line's lineMax starts anew.
void NewLine(TextPass& p) {
  TextBlock& b = p.block;
  b.penX = p.indentX;
  // Before data version 203 the line's own height is added only once drawnItems is non-zero.
  if (gDataVersion >= 203 || p.drawnItems > 0) {
    // From version 203 an empty line outside a choice list still takes the current font size, so
    // blank lines keep their height.
    if (p.lineMax == 0 && gDataVersion > 202 && b.choiceList == 0) p.lineMax = b.fontSize;
    // Heights are in half units: lineMax 24 with sizeMul 2 adds 24.
    b.penY += p.lineMax * b.sizeMul / 2;
  }
  if (b.choiceList != 0 && b.lineHeights.size() < static_cast<size_t>(b.line) + 1)
    b.lineHeights.resize(static_cast<size_t>(b.line) + 1, 0);
  // The gap follows only lines whose recorded height is non-zero.
  if (LineHeightAt(b, b.line) != 0) {
    // Tile size is capped at 32 and scales the gap by tile/32; with tile 16, spacing 8 and sizeMul
    // 2 the default branch adds 16*8/32*2/2 = 4.
    const int32_t tile = std::min<int32_t>(gGameBasicData.TileSize(), 32);
    if (p.spacingSet) {
      b.penY += tile * (p.lineSpacing * b.sizeMul / 2) / 32;
    } else {
      const int32_t spacing = b.choiceList != 0 ? gGameBasicData.ChoiceLineSpacing() : gGameBasicData.LineSpacing();
      b.penY += tile * spacing / 32 * b.sizeMul / 2;
    }
  }
  b.line += 1;
  // Outside choice lists the next line starts at the font size, and the measuring pass records
  // that as its default height.
  if (b.choiceList == 0) {
    p.lineMax = b.fontSize;
    if (b.lineHeights.size() < static_cast<size_t>(b.line) + 1)
      b.lineHeights.resize(static_cast<size_t>(b.line) + 1, 0);
    if (!p.drawing) b.lineHeights[static_cast<size_t>(b.line)] = b.fontSize * b.sizeMul / 2;
  } else {
    p.lineMax = 0;
  }
}

// A pen-move value in layout units.
int32_t PenValue(int32_t digits) { return (digits - 5000) * 100 / std::max(1, gTextScalePercent); }

// Applies the code whose length and kind bytes were just read (pos is at
// its first argument byte). True when the kind is a backslash, which is
// then laid out as a glyph.
bool ApplyCode(TextPass& p, uint8_t kind, uint8_t length) {
  TextBlock& b = p.block;
  const std::string& t = b.text;
  // Digits are read from pos in base 64; bytes past the text end read as zero digits.
  const auto digits = [&](int32_t count) { return ReadTextCodeDigits(t, static_cast<size_t>(b.pos), count); };
  int32_t skip = ArgumentBytes(kind);
  switch (kind) {
    case TextCodeBackslash: return true;
    case TextCodeColor: {
      const int32_t rows = std::max(0, gSystemDatabase.GetDataCount(12));
      const int32_t n = digits(3);
      // Indices past the table are clamped to its last row: with 3 rows, 7 becomes 2.
      b.colourIndex = n <= rows - 1 ? n : rows - 1;
      break;
    }
    case TextCodeFontSize:
      // The length byte counts kind, digits and closing byte: one digit gives 4, two give 5, so
      // this form skips one digit plus the closing byte.
      if (length == 4) {  // the one-digit form
        b.fontSize = QuantizeFontSize(digits(1));
        skip = 2;
      } else {
        b.fontSize = QuantizeFontSize(digits(2));
      }
      p.lineMax = std::max(p.lineMax, b.fontSize);
      break;
    case TextCodeLineHeight: p.lineMax = digits(2); break;
    case TextCodeEdgeOn: b.edgeWidth = 1; break;
    case TextCodeEdgeOff: b.edgeWidth = 0; break;
    case TextCodeNarrow:
      // Undoes the +120 of TextCodeWithValue; a missing byte gives 0.
      p.narrowing =
          static_cast<size_t>(b.pos) < t.size() ? static_cast<uint8_t>(t[static_cast<size_t>(b.pos)]) - 120 : 0;
      break;
    case TextCodeRuby: LayOutRuby(p); return false;
    case TextCodeInstantEnd: p.instant = false; break;
    case TextCodeSpeed: {
      int32_t v = digits(3);
      // These two values fall back to the game system's text speed.
      if (v == 0 || v == 65535) v = gGameSystem.textSpeed;
      if (p.drawing) b.speed = std::max(1, v);
      ++p.drawnItems;
      break;
    }
    case TextCodePause:
      // The pausePos guard makes each pause fire once per position over repeated passes; Draw
      // stops while pauseFrames is positive and pos has reached pausePos - 1.
      if (p.drawing && b.pausePos < b.pos) {
        b.pauseFrames = 16;
        b.pausePos = b.pos + 1;
      }
      break;
    case TextCodeWaitKey:
      // Choice lists ignore key waits; once set, Draw stops as soon as pos passes keyWaitPos.
      if (p.drawing && b.choiceList == 0 && b.keyWaitPos < b.pos) {
        b.keyWaitPos = b.pos;
        b.keyWaitStop = 1;
      }
      break;
    case TextCodeAutoClose:
      if (p.drawing) b.autoClose = 1;
      break;
    case TextCodeFont: {
      const int32_t d =
          static_cast<size_t>(b.pos) < t.size() ? static_cast<uint8_t>(t[static_cast<size_t>(b.pos)]) - 14 : 0;
      b.fontSlot = std::clamp(d, 0, 3);
      break;
    }
    case TextCodeLineSpacing:
      p.spacingSet = true;
      // Removes the 1000 offset the encoder adds, so negative spacings survive.
      p.lineSpacing = digits(2) - 1000;
      break;
    case TextCodeAlignLeft: p.alignment = 0; break;
    case TextCodeAlignCenter: p.alignment = 1; break;
    case TextCodeAlignRight: p.alignment = 2; break;
    case TextCodeIcon:
    case TextCodeIconS: {
      const int32_t n = digits(3);
      // Icons advance past their digits here, before LayOutIcon, because returning false skips the
      // shared advance below.
      b.pos = std::min<int32_t>(b.pos + skip, static_cast<int32_t>(t.size()));
      b.codeBytes += skip;
      LayOutIcon(p, n, kind == TextCodeIconS);
      return false;
    }
    case TextCodeImage:
    case TextCodeImageS: LayOutImage(p, kind == TextCodeImageS); return false;
    case TextCodeMoveX: b.penX += PenValue(digits(2)); break;
    case TextCodeMoveY: b.penY += PenValue(digits(2)); break;
    case TextCodeAntiAliasOn: p.antiAlias = 1; break;
    case TextCodeAntiAliasOff: p.antiAlias = 0; break;
    case TextCodeSetXOld:
    case TextCodeSetX: b.penX = PenValue(digits(2)); break;
    case TextCodeSetY:
      b.penY = PenValue(digits(2));
      // From version 220 a Y jump restarts the line height from zero.
      if (gDataVersion >= 220) p.lineMax = 0;
      break;
    case TextCodeInstantStart: p.instant = true; break;
    // The encoder adds 1, so an encoded 0 gives -1, the same value Draw resets to.
    case TextCodeEdgeColor: b.edgeColourIndex = digits(3) - 1; break;
    case TextCodeEdgeWidth: b.edgeWidth = std::min(digits(2), 9); break;
    case TextCodeShadowColor: b.shadowColourIndex = digits(3) - 1; break;
    case TextCodeIconSize: p.iconSize = digits(3); break;
    case TextCodeIndentX: p.indentX = PenValue(digits(2)); break;
    case TextCodeFontSizeAdd:
      // Relative change: digits 5002 grow the size by 2 before quantizing.
      b.fontSize = QuantizeFontSize(b.fontSize + (digits(2) - 5000));
      p.lineMax = std::max(p.lineMax, b.fontSize);
      break;
    case TextCodeShadowOn: p.shadowOffset = std::max(1, gGameSystem.textShadow); break;
    case TextCodeShadowOff: p.shadowOffset = 0; break;
    default: break;
  }
  // Clamped so a cut argument never moves pos past the text end.
  b.pos = std::min<int32_t>(b.pos + skip, static_cast<int32_t>(t.size()));
  b.codeBytes += skip;
  if (kind == TextCodeMoveX || kind == TextCodeMoveY || kind == TextCodeSetXOld || kind == TextCodeSetX ||
      kind == TextCodeSetY) {
    // Pen moves split the line, so the measuring pass records the metrics gathered so far.
    if (!p.drawing) b.RecordLineMetrics(p.lineMax);
    if (gDataVersion <= 202) ++p.drawnItems;
  }
  return false;
}

}  // namespace

// With draw zero the pass measures: line heights are recorded and reveal stops are ignored.
// Otherwise the walk stops at the revealed count, a pending pause or a key wait. New or emptied
// text restarts the block.
void TextBlock::Draw(uint8_t draw, double angleArg, double scaleX, double scaleY) {
  if (pendingText.empty()) return;
  if (pendingText != previousText || text.empty() || text[0] == '\0') Restart();

  // Whole-number text scale, at least 1: 250 percent gives 2, 50 gives 1.
  const int32_t textScale = gTextScalePercent / 100 < 1 ? 1 : gTextScalePercent / 100;
  TextPass p{*this};
  p.drawing = draw != 0;
  p.angle = gDataVersion >= 230 ? angleArg : 0.0;
  p.scaleX = scaleX * textScale;
  p.scaleY = scaleY * textScale;

  if (colourTableDirty != 0) {
    colourTableDirty = 0;
    BuildColourTable(*this);
  }

  // Every pass resets the pen and styles so codes apply again from the start of the text.
  pos = 0;
  colourIndex = 0;
  fontSlot = 0;
  edgeWidth = 0;
  fontSize = QuantizeFontSize(gGameSystem.baseFontSize);
  edgeColourIndex = -1;
  shadowColourIndex = -1;
  gFontCache.Get(0, fontSize, gGameSystem.fontThickness, 0, -1);
  penX = 0;
  penY = 0;
  line = 0;
  codeBytes = 0;
  p.antiAlias = gFontCache.defaultAntiAlias;
  p.characterSpacing = gGameBasicData.CharacterSpacing();
  // sizeMul is twice the pixel scale, halved at 200 percent text scale: pixel scale 2 gives 4, or
  // 2 at 200 percent.
  sizeMul = 2 * gPixelScale;
  p.verticalMul = gDataVersion <= 202 ? 2 : 2 * gPixelScale;
  if (gTextScalePercent == 200) {
    sizeMul /= 2;
    p.verticalMul /= 2;
  }
  sizeMul = std::max(1, sizeMul);
  p.verticalMul = std::max(1, p.verticalMul);
  p.shadowOffset = gGameSystem.textShadow;
  int32_t w = 0;
  int32_t h = 0;
  PlatformGetScreenSize(&w, &h);
  const int32_t m = std::max(1, gPixelScale);
  // Screen size is rounded down to a multiple of the pixel scale: width 1283 at scale 2 gives
  // 1282.
  p.screenWidth = w / m * m;
  p.screenHeight = h / m * m;

  const auto size = static_cast<int32_t>(text.size());
  while (pos < size) {
    if (pauseFrames > 0 && pos >= pausePos - 1) break;
    const auto n = static_cast<int32_t>(TextCharBytes(text, static_cast<size_t>(pos)));
    const int32_t start = pos;
    pos += n;
    // pos - codeBytes is the revealed count: a three-byte character adds 1 here, so it counts as
    // 2.
    codeBytes += std::max(0, n - 2);
    if (p.drawing) {
      if (p.instant) {
        shownCount = std::max(shownCount, static_cast<double>(pos - codeBytes));
      } else if (pos > static_cast<int32_t>(shownCount) + codeBytes) {
        break;
      }
    }
    if (keyWaitStop != 0 && keyWaitPos < pos) break;

    const char c = text[static_cast<size_t>(start)];
    if (c == kTextCodeStart) {
      // A code start with fewer than two bytes after it counts the rest as code bytes, so it never
      // adds to the revealed count.
      if (pos + 2 > size) {  // a code cut by the end of the text
        codeBytes += size - start;
        pos = size;
        break;
      }
      const auto length = static_cast<uint8_t>(text[static_cast<size_t>(pos)]);
      const auto kind = static_cast<uint8_t>(text[static_cast<size_t>(pos) + 1]);
      pos += 2;
      // The start, length and kind bytes are all kept out of the revealed count.
      codeBytes += 3;
      if (!KnownKind(kind)) {
        // A kind nothing writes: stepped over whole, by its length.
        const int32_t end = std::min(size, start + length + 1);
        codeBytes += std::max(0, end - pos);
        pos = std::max(pos, end);
        continue;
      }
      // Only a backslash code returns true and is laid out as a glyph.
      if (!ApplyCode(p, kind, length)) continue;
      LayOutGlyph(p, "\\");
      continue;
    }
    if (c == '\n') {
      NewLine(p);
    } else if (c != '\r') {
      LayOutGlyph(p, std::string_view(text).substr(static_cast<size_t>(start), static_cast<size_t>(n)));
    }
  }
}
