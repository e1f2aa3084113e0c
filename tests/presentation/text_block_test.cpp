// The text block: layout metrics, reveal, codes, icons, images and ruby,
// with the pinned DejaVu face, and one golden image of a drawn block.
#include "presentation/text_block.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/game_data/game_basic_data.h"
#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "presentation/text_codes.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"
#include "support/font_state.h"
#include "support/writers/image_files.h"

namespace {

constexpr const char* kFace = "DejaVu Sans";

// Bounding box of the lit pixels of the back buffer inside rows y1..y2.
struct Ink {
  int32_t x1 = 1 << 30, x2 = -1;
};
Ink InkInRows(int32_t y1, int32_t y2) {
  Ink ink;
  auto bb = BackBuffer();
  for (int32_t y = std::max(0, y1); y < std::min(bb->height, y2); ++y)
    for (int32_t x = 0; x < bb->width; ++x)
      if ((bb->At(x, y) & 0xFFFFFFu) != 0) {
        ink.x1 = std::min(ink.x1, x);
        ink.x2 = std::max(ink.x2, x + 1);
      }
  return ink;
}

class TextBlockTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedBasic_ = gGameBasicData;
    gGameBasicData.settings.assign(GameBasicData::kSettingCount, 0);
    gGameBasicData.settings[GameBasicData::kTileSize] = 32;
    gGameBasicData.settings[GameBasicData::kLineSpacing] = 6;
    gGameBasicData.settings[GameBasicData::kChoiceLineSpacing] = 6;
    gGameBasicData.strings.assign(10, "");
    for (int slot = 0; slot < 4; ++slot) gGameBasicData.strings[GameBasicData::kFirstFontFace + slot] = kFace;
    ResetFontState();
    gGameSystem.baseFontSize = 20;
    gGameSystem.rubyFontSize = 10;
    gGameSystem.textShadow = 0;
    // Colours: 0 white, 1 red, 2 yellow, 13 cyan (ruby).
    PutDbTestType(gSystemDatabase, 12, {1000, 1001, 1002}, 14);
    for (int32_t row = 0; row < 14; ++row) {
      const int32_t rgb[14][3] = {{255, 255, 255}, {255, 0, 0}, {255, 255, 0}, {0, 0, 0},    {0, 0, 0},
                                  {0, 0, 0},       {0, 0, 0},   {0, 0, 0},     {0, 0, 0},    {0, 0, 0},
                                  {0, 0, 0},       {0, 0, 0},   {0, 0, 0},     {0, 255, 255}};
      for (int32_t k = 0; k < 3; ++k) gSystemDatabase.SetNumber(12, row, k, rgb[row][k]);
    }
    PlatformSetScreenMode(160, 80);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawFilter(0);
    PlatformClearDrawTargetAll();
    icon_ = PlatformMakeImage(16, 16, 0);
    gIconHandles.assign({0, icon_});
    gIconWidths.assign(10000, 0);
    gIconHeights.assign(10000, 0);
    gIconWidths[1] = gIconHeights[1] = 16;
  }
  void TearDown() override {
    ReleaseGraphicCache();
    ClearFontCacheLists();
    PlatformDeleteAllFonts();
    gGameBasicData = savedBasic_;
    VariablesTest::TearDown();
  }
  int32_t Width(const char* text, int32_t size) {
    return PlatformGetTextWidthWithFont(text, -1, gFontCache.Get(0, size, gGameSystem.fontThickness, 0, -1));
  }

  GameBasicData savedBasic_;
  int32_t icon_ = -1;
};

TEST_F(TextBlockTest, LayoutMetricsOfCodesLinesCjkAndIcons) {
  TextBlock block;
  block.pendingText = "A" + TextCodeWithValue(TextCodeColor, 1) + "B\n" + TextCodeWithValue(TextCodeFontSize, 30) +
                      "\xE3\x81\x82" + TextCodeWithValue(TextCodeIcon, 1);
  int32_t width = 0;
  int32_t height = 0;
  block.Measure(&width, &height);
  const int32_t first = Width("A", 20) + Width("B", 20);
  const int32_t second = Width("\xE3\x81\x82", 30) + 16;
  EXPECT_EQ(block.lineWidths, (std::vector<int32_t>{first, second}));
  // The second line starts below the first line's height and the gap
  // (tile 32 x spacing 6 / 32).
  EXPECT_EQ(block.lineTops, (std::vector<int32_t>{0, 20 + 6}));
  EXPECT_EQ(block.lineHeights, (std::vector<int32_t>{20, 30}));
  EXPECT_EQ(width, std::max(first, second));
  EXPECT_EQ(height, 26 + 30);
  EXPECT_GT(Width("\xE3\x81\x82", 30), 20);  // the CJK character came from a real face
}

TEST_F(TextBlockTest, RevealCostsAndStops) {
  const struct {
    const char* what;
    std::string text;
    double shown;
    std::string laidOut;  // the text whose width the pen reached
  } cases[] = {
      {"ascii costs one unit", "abcdef", 2, "ab"},
      {"three-byte characters cost two", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 4, "\xE3\x81\x82\xE3\x81\x84"},
      {"codes cost nothing", TextCodeWithValue(TextCodeColor, 2) + "abc" + TextCode(TextCodeEdgeOff), 3, "abc"},
      {"a carriage return is passed over", "a\rb", 3, "ab"},
  };
  for (const auto& c : cases) {
    TextBlock block;
    block.pendingText = c.text;
    block.Draw(0, 0, 1, 1);
    block.shownCount = c.shown;
    block.Draw(1, 0, 1, 1);
    EXPECT_EQ(block.penX, Width(c.laidOut.c_str(), 20)) << c.what;
  }

  // Shown at once: everything in the first drawing pass.
  TextBlock all;
  all.showAtOnce = 1;
  all.pendingText = "abcdef";
  all.Draw(1, 0, 1, 1);
  EXPECT_EQ(all.penX, Width("abcdef", 20));

  // A speed code at byte 0 caps the speed at 30 / gFrameSpeed.
  TextBlock fast;
  fast.pendingText = TextCodeWithValue(TextCodeSpeed, 200) + "x";
  gFrameSpeed = 2;
  fast.Restart();
  EXPECT_EQ(fast.speed, 15.0);
  gFrameSpeed = 1;

  // A pause met twice at the same place is set once; the reveal stops there.
  TextBlock paused;
  paused.pendingText = "ab" + TextCode(TextCodePause) + "cd";
  paused.showAtOnce = 1;
  paused.Draw(1, 0, 1, 1);
  EXPECT_EQ(paused.pauseFrames, 16);
  EXPECT_EQ(paused.pausePos, 6);
  paused.pauseFrames = 3;
  paused.Draw(1, 0, 1, 1);
  EXPECT_EQ(paused.pauseFrames, 3);
  EXPECT_EQ(paused.penX, Width("ab", 20));

  // An empty pending text draws and measures nothing.
  TextBlock empty;
  int32_t w = -1, h = -1;
  empty.Measure(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(TextBlockTest, CodeEffects) {
  TextBlock block;
  const auto measure = [&](const std::string& text) {
    block.pendingText = text;
    block.Draw(0, 0, 1, 1);
  };
  measure(TextCodeWithValue(TextCodeColor, 9999) + "a");
  EXPECT_EQ(block.colourIndex, 13);  // past the last row: the last row
  measure(std::string("\x01\x05\x23\x0E\x1A\x01", 6) + "a");
  EXPECT_EQ(block.edgeWidth, 9);  // width 12 gives 9
  measure(std::string("\x01\x04\x11\x15\x01", 5) + "a");
  EXPECT_EQ(block.fontSlot, 3);  // digit 7 selects slot 3

  // A space with an outline advances 2 pixels more.
  measure(" ");
  const int32_t plain = block.penX;
  measure(TextCode(TextCodeEdgeOn) + " ");
  EXPECT_EQ(block.penX, plain + 2);

  // An icon that is not loaded draws nothing and does not move the pen.
  measure(TextCodeWithValue(TextCodeIcon, 2) + TextCodeWithValue(TextCodeIcon, 9999));
  EXPECT_EQ(block.penX, 0);
  measure(TextCodeWithValue(TextCodeIconSize, 50) + TextCodeWithValue(TextCodeIcon, 1));
  EXPECT_EQ(block.penX, 8);

  // Pen moves and an unknown kind stepped over whole.
  measure(TextCodeWithValue(TextCodeMoveX, 30) + std::string("\x01\x04\x08\x41\x42") +
          TextCodeWithValue(TextCodeSetY, 7));
  EXPECT_EQ(block.penX, 30);
  EXPECT_EQ(block.penY, 7);

  // A code cut by the end of the text ends the walk.
  measure("a" + TextCodeWithValue(TextCodeColor, 3).substr(0, 4));
  EXPECT_EQ(block.penX, Width("a", 20));
}

TEST_F(TextBlockTest, EmptyLinesOfMessagesAndChoiceLists) {
  TextBlock message;
  message.pendingText = "a\n\nb";
  message.Draw(0, 0, 1, 1);
  // The empty line records no top of its own.
  EXPECT_EQ(message.lineTops, (std::vector<int32_t>{0, 0, 52}));
  EXPECT_EQ(message.lineHeights, (std::vector<int32_t>{20, 20, 20}));

  gGameRunState.choiceCount = 3;
  TextBlock choices;
  choices.choiceList = 1;
  choices.pendingText = "a\n\nb";
  choices.Draw(0, 0, 1, 1);
  EXPECT_EQ(choices.lineHeights, (std::vector<int32_t>{20, 0, 20}));
  EXPECT_EQ(choices.lineTops[2], 20 + 6);  // the empty line added no height and no gap
}

TEST_F(TextBlockTest, GlyphCacheIsCheckedOnlyWhenDrawingInHardware) {
  // Every font the block asks for is a handle that names no font: the
  // hardware check refuses each glyph, software drawing tries it and fails.
  auto saved = std::move(gFontCache.handleLists);
  for (auto& outlines : gFontCache.handleLists)
    for (auto& modes : outlines)
      for (auto& sizes : modes) sizes.assign(std::vector<int32_t>(1000, 0x7FFF0001));
  const std::string notCached = FormatText(
      GetMessageText(
          "次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 フォントサイズ %d"),
      {std::string("a"), 20});
  const struct {
    int32_t softMode;
    std::string firstReport;
  } cases[] = {{0, notCached}, {1, "Can't Draw Message."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.softMode);
    gSoftModeFlag = c.softMode;
    TextBlock block;
    block.showAtOnce = 1;
    block.pendingText = "a";
    block.Draw(1, 0, 1, 1);
    const std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0], c.firstReport);
  }
  for (auto& outlines : gFontCache.handleLists)
    for (auto& modes : outlines)
      for (auto& sizes : modes) (void)sizes.release();  // names of no font: nothing to release
  gFontCache.handleLists = std::move(saved);
}

TEST(TextBlockUnitsTest, QuantizedFontSizesAndColours) {
  ShellValuesGuard shell;
  const int16_t savedVersion = gDataVersion;
  gDataVersion = 320;
  const struct {
    int32_t scale, size, quantized;
  } cases[] = {{1, 10, 9}, {1, 26, 25}, {1, 200, 128}, {1, 3, 4}, {2, 5, 6}, {2, 200, 64}, {2, 9, 8}};
  for (const auto& c : cases) {
    gPixelScale = c.scale;
    EXPECT_EQ(QuantizeFontSize(c.size), c.quantized) << c.scale << " " << c.size;
  }
  gDataVersion = 210;
  gPixelScale = 1;
  EXPECT_EQ(QuantizeFontSize(3), 7);
  gDataVersion = savedVersion;
  const std::vector<uint32_t> table = {PlatformGetColorCode(1, 2, 3)};
  EXPECT_EQ(GetTextColor(table, 0), PlatformGetColorCode(1, 2, 3));
  EXPECT_EQ(GetTextColor(table, -1), PlatformGetColorCode(0, 0, 0));
  EXPECT_EQ(GetTextColor(table, 1), PlatformGetColorCode(0, 0, 0));
}

TEST_F(TextBlockTest, RubyIsSpreadOrCentredOverItsBase) {
  // A narrow reading over a wide base is spread: wider than the reading.
  TextBlock spread;
  spread.originX = 10;
  spread.originY = 20;
  spread.showAtOnce = 1;
  spread.pendingText = TextCode(TextCodeRuby) + "WWWWWW,ab]";
  spread.Draw(0, 0, 1, 1);
  spread.Draw(1, 0, 1, 1);
  const int32_t base = Width("WWWWWW", 20);
  EXPECT_EQ(spread.penX, base);
  const Ink reading = InkInRows(0, 21);  // the reading sits above the base
  const int32_t natural = PlatformGetTextWidthWithFont("ab", -1, gFontCache.Get(0, 10, 5, 0, -1));
  EXPECT_GT(reading.x2 - reading.x1, natural + base / 3);
  EXPECT_GE(reading.x1, 10);

  // A reading wider than its base is centred over it.
  PlatformClearDrawTargetAll();
  TextBlock centred;
  centred.originX = 60;
  centred.originY = 20;
  centred.showAtOnce = 1;
  centred.pendingText = TextCode(TextCodeRuby) + "i,abcdefghij]";
  centred.Draw(0, 0, 1, 1);
  centred.Draw(1, 0, 1, 1);
  const Ink over = InkInRows(0, 21);
  const Ink under = InkInRows(24, 80);
  EXPECT_LT(over.x1, under.x1);
  EXPECT_GT(over.x2, under.x2);
  EXPECT_NEAR((over.x1 + over.x2) / 2.0, (under.x1 + under.x2) / 2.0, 3.0);
}

TEST_F(TextBlockTest, InlineImagesCutAndDivided) {
  folder_.Write("Data/Picture/sheet.png", WritePngFile(MakeTestPicture(40, 20, false), 2));
  TextBlock block;
  const auto measure = [&](const std::string& name) {
    block.pendingText = TextCode(TextCodeImage) + name + "]x";
    block.Draw(0, 0, 1, 1);
    return block.penX - Width("x", 20);
  };
  EXPECT_EQ(measure("Picture\\sheet.png"), 40);
  EXPECT_EQ(measure("<CUT/X4-14/Y0-8>Picture/sheet.png"), 10);
  EXPECT_EQ(measure("<CUT/X30-90/Y0-8>Picture/sheet.png"), 10);  // clamped to the image
  EXPECT_EQ(measure("<DIV/X4/Y2/99>Picture/sheet.png"), 10);
  EXPECT_EQ(measure("<ANIME/X5/Y1/0>Picture/sheet.png"), 8);  // wait 0 counts as 1
  EXPECT_TRUE(TakeReports().empty());
  // A missing file takes no room; it is tried and reported (by the
  // graphic cache and by the text) once, not in every pass.
  EXPECT_EQ(measure("Picture/none.png"), 0);
  EXPECT_EQ(measure("Picture/none.png"), 0);
  EXPECT_EQ(TakeReports().size(), 2u);
  // A name that could leave the data folder is not read.
  EXPECT_EQ(measure("../Data/Picture/sheet.png"), 0);
  EXPECT_EQ(measure("/etc/passwd"), 0);
  EXPECT_EQ(TakeReports().size(), 2u);
}

TEST_F(TextBlockTest, GoldenBlockWithOutlineAndShadow) {
  gGameSystem.textShadow = 2;
  const std::vector<uint8_t> png = WritePngFile(MakeTestPicture(16, 16, false), 2);
  gIconHandles.set(1, PlatformCreateImageFromMemory(png.data(), static_cast<int64_t>(png.size())));
  TextBlock block;
  block.originX = 4;
  block.originY = 4;
  block.showAtOnce = 1;
  block.pendingText = TextCode(TextCodeEdgeOn) + TextCodeWithValue(TextCodeEdgeColor, 1) + "Edge" +
                      TextCode(TextCodeEdgeOff) + TextCodeWithValue(TextCodeColor, 2) + " on top\n" +
                      TextCode(TextCodeAlignCenter) + TextCode(TextCodeShadowOn) +
                      TextCodeWithValue(TextCodeShadowColor, 1) + TextCodeWithValue(TextCodeColor, 0) + "Shadow" +
                      TextCodeWithValue(TextCodeIcon, 1);
  block.Draw(0, 0, 1, 1);
  block.Draw(1, 0, 1, 1);
  EXPECT_EQ(CompareWithGolden(*BackBuffer(), "text_block"), "");
}

}  // namespace
