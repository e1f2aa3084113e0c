#include <gtest/gtest.h>

#include <cmath>

#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"

namespace {

// The pinned test face (fonts-dejavu-core) and the CJK face (fonts-noto-cjk).
constexpr const char* kTestFace = "DejaVu Sans";

class PlatformText : public testing::Test {
 protected:
  void SetUp() override {
    PlatformDeleteAllFonts();
    PlatformSetScreenMode(64, 32);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformSetDrawFilter(0);
    PlatformClearDrawTargetAll();
  }
  void TearDown() override { PlatformDeleteAllFonts(); }
};

// Bounding box of the pixels that differ from black.
struct Box {
  int32_t x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Box InkBox() {
  Box b;
  auto bb = BackBuffer();
  for (int32_t y = 0; y < bb->height; ++y)
    for (int32_t x = 0; x < bb->width; ++x)
      if ((bb->At(x, y) & 0x00FFFFFFu) != 0) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x + 1);
        b.y2 = std::max(b.y2, y + 1);
      }
  return b;
}

}  // namespace

TEST_F(PlatformText, WindowsFaceNamesMapToInstalledFaces) {
  const struct {
    const char* name;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"MS Gothic", "IPAGothic"},
      {"ms gothic", "IPAGothic"},
      {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"メイリオ", "Noto Sans CJK JP"},
      {"Meiryo", "Noto Sans CJK JP"},
      {"Yu Gothic UI", "Noto Sans CJK JP"},
      {"Malgun Gothic", "Noto Sans CJK KR"},
      {"Microsoft YaHei", "Noto Sans CJK SC"},
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Tahoma", "DejaVu Sans"},
      {"Segoe UI", "DejaVu Sans"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlatformIsFontInstalled(c.name, 7), 1) << c.name;
    EXPECT_EQ(PlatformResolveFontFamily(c.name), c.family) << c.name;
  }
  EXPECT_EQ(PlatformIsFontInstalled(kTestFace), 1);
  EXPECT_EQ(PlatformIsFontInstalled("No Such Face 12345"), 0);
  EXPECT_EQ(PlatformIsFontInstalled(""), 0);
}

TEST_F(PlatformText, FontsAreHandlesWithWidthsFromTheirGlyphs) {
  int32_t font = PlatformCreateFont(kTestFace, 16, 5, 34);
  ASSERT_GT(font, 0);
  EXPECT_EQ(PlatformIsFontHandleValid(font), 1);
  EXPECT_EQ(PlatformIsFontCachedInTexture(font), 1);
  EXPECT_EQ(PlatformGetFontSize(font), 16);
  const int32_t ab = PlatformGetTextWidthWithFont("AB", -1, font);
  const int32_t a = PlatformGetTextWidthWithFont("AB", 1, font);
  EXPECT_GT(a, 5);
  EXPECT_EQ(ab, a + PlatformGetTextWidthWithFont("B", 1, font));
  // A CJK character comes from the fallback face and is about one em wide.
  const int32_t kana = PlatformGetTextWidthWithFont("\xE3\x81\x82", 3, font);
  EXPECT_NEAR(kana, 16, 1);
  // A character cut by the byte count is not measured.
  EXPECT_EQ(PlatformGetTextWidthWithFont("\xE3\x81\x82", 0, font), 0);
  // Bigger size, wider text.
  int32_t big = PlatformCreateFont(kTestFace, 32, 5, 34);
  EXPECT_NEAR(PlatformGetTextWidthWithFont("AB", -1, big), 2 * ab, 2);
  EXPECT_EQ(PlatformDeleteHandle(font), 0);
  EXPECT_EQ(PlatformIsFontHandleValid(font), 0);
  EXPECT_EQ(PlatformGetTextWidthWithFont("A", -1, font), -1);
  EXPECT_EQ(PlatformDeleteAllFonts(), 0);
  EXPECT_EQ(PlatformIsFontHandleValid(big), 0);
  EXPECT_EQ(PlatformCreateFont(kTestFace, 0, 5, 0), -1);
  EXPECT_EQ(PlatformCreateFont(kTestFace, 16, 5, 0, -1, -1, 0, 77), -1);
}

// Fonts of one face share its file's tables; each keeps its own size, in
// whatever order they draw, for its own face and the fallback's characters.
TEST_F(PlatformText, FontsOfOneFaceKeepTheirOwnSizes) {
  const int32_t small = PlatformCreateFont(kTestFace, 12, 5, 34);
  const int32_t big = PlatformCreateFont(kTestFace, 48, 5, 34);
  ASSERT_GT(small, 0);
  ASSERT_GT(big, 0);
  // Each character is drawn first by the big font, then by the small one.
  const int32_t bigW = PlatformGetTextWidthWithFont("W", -1, big);
  const int32_t bigKana = PlatformGetTextWidthWithFont("\xE3\x81\x8B", -1, big);
  const int32_t smallW = PlatformGetTextWidthWithFont("W", -1, small);
  const int32_t smallKana = PlatformGetTextWidthWithFont("\xE3\x81\x8B", -1, small);
  EXPECT_NEAR(bigKana, 48, 1);
  EXPECT_NEAR(smallKana, 12, 1);
  EXPECT_NEAR(bigW, 4 * smallW, 4);
  // A font made after the others are gone measures the same.
  EXPECT_EQ(PlatformDeleteAllFonts(), 0);
  const int32_t again = PlatformCreateFont(kTestFace, 12, 5, 34);
  EXPECT_EQ(PlatformGetTextWidthWithFont("W", -1, again), smallW);
  EXPECT_EQ(PlatformGetTextWidthWithFont("\xE3\x81\x8B", -1, again), smallKana);
}

TEST_F(PlatformText, TextSitsInItsLineCellAndTheEdgeSurroundsIt) {
  int32_t plain = PlatformCreateFont(kTestFace, 20, 5, 0);
  PlatformDrawTextWithFont(10, 4, "H", PlatformGetColorCode(255, 255, 255), plain);
  Box b = InkBox();
  // "H" stands on the baseline inside the 20-pixel cell, left side near x.
  EXPECT_GE(b.x1, 10);
  EXPECT_LE(b.x1, 13);
  EXPECT_GE(b.y1, 4);
  EXPECT_LE(b.y2, 24);
  EXPECT_GT(b.y2 - b.y1, 10);
  // Non-anti-aliased: every inked pixel is the full colour.
  auto bb = BackBuffer();
  for (uint32_t p : bb->pixels) EXPECT_TRUE((p & 0xFFFFFF) == 0 || (p & 0xFFFFFF) == 0xFFFFFF);

  PlatformClearDrawTargetAll();
  int32_t edged = PlatformCreateFont(kTestFace, 20, 5, 1, -1, 2);
  PlatformDrawTextWithFont(10, 4, "H", PlatformGetColorCode(255, 255, 255), edged, PlatformGetColorCode(255, 0, 0));
  Box e = InkBox();
  EXPECT_EQ(e.x1, b.x1 - 2);
  EXPECT_EQ(e.y1, b.y1 - 2);
  EXPECT_EQ(e.y2, b.y2 + 2);
  // The edge is red around a white glyph.
  EXPECT_EQ(bb->At(e.x1, (e.y1 + e.y2) / 2), PackPixel(255, 0, 0, 255));
}

TEST_F(PlatformText, ScaledAndRotatedTextFollowTheTransform) {
  int32_t font = PlatformCreateFont(kTestFace, 12, 5, 34);
  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  PlatformDrawTextScaledF(2, 2, 2.0, 1.0, "II", white, font);
  Box wide = InkBox();
  PlatformClearDrawTargetAll();
  PlatformDrawTextWithFont(2, 2, "II", white, font);
  Box normal = InkBox();
  EXPECT_NEAR(wide.x2 - wide.x1, 2 * (normal.x2 - normal.x1), 2);
  EXPECT_NEAR(wide.y2 - wide.y1, normal.y2 - normal.y1, 1);
  // A quarter turn about (0, 0) of the text: it now runs downwards, to the
  // left of x.
  PlatformClearDrawTargetAll();
  PlatformDrawTextRotated(30, 2, 1.0, 1.0, 0, 0, std::acos(0.0), "IIII", white, font);
  Box turned = InkBox();
  EXPECT_LE(turned.x2, 31);
  EXPECT_GT(turned.y2 - turned.y1, turned.x2 - turned.x1);
}

TEST_F(PlatformText, GoldenTextWithThePinnedFace) {
  int32_t font = PlatformCreateFont(kTestFace, 16, 5, 35, -1, 1);
  PlatformDrawTextWithFont(2, 2, "Ag", PlatformGetColorCode(255, 255, 255), font, PlatformGetColorCode(0, 0, 160));
  int32_t plain = PlatformCreateFont(kTestFace, 12, 5, 0);
  PlatformDrawTextWithFont(34, 4, "x1", PlatformGetColorCode(255, 255, 0), plain);
  PlatformSetBlendMode(1, 128);
  PlatformDrawTextWithFont(2, 18, "half", PlatformGetColorCode(0, 255, 0), plain);
  PlatformSetBlendMode(0, 255);
  EXPECT_EQ(CompareWithGolden(*BackBuffer(), "text_dejavu"), "");
}

TEST_F(PlatformText, DefaultFontSettingsMakeTheDefaultHandle) {
  PlatformSetDefaultFont(kTestFace);
  PlatformSetDefaultFontSize(14);
  PlatformSetDefaultFontThickness(5);
  PlatformSetDefaultFontType(34);
  int32_t handle = PlatformGetDefaultFontHandle();
  ASSERT_GT(handle, 0);
  EXPECT_EQ(PlatformGetFontSize(handle), 14);
  EXPECT_EQ(PlatformGetTextWidth("AB"), PlatformGetTextWidthWithFont("AB", -1, handle));
  PlatformSetDefaultFontSize(20);
  EXPECT_EQ(PlatformGetFontSize(PlatformGetDefaultFontHandle()), 20);
  EXPECT_EQ(PlatformDrawText(0, 0, "x", PlatformGetColorCode(255, 255, 255)), 0);
}

TEST(PlatformCharBytes, LeadBytesByCodePage) {
  struct Case {
    int32_t codePage;
    const char* text;
    int32_t bytes;
  } cases[] = {
      {65001, "A", 1},
      {65001, "\xC3\xA9", 2},
      {65001, "\xE3\x81\x82", 3},
      {65001, "\xF0\x9F\x98\x80", 4},
      {65001, "\xE3\x81", 2},  // cut at the end of the text
      {65001, "\x80", 1},
      {65001, "", 0},
      {932, "\x82\xA0", 2},
      {932, "\xA0", 1},
      {932, "\xE0\x40", 2},
      {936, "\xB0\xA1", 2},
      {949, "A", 1},
      {1252, "\xE9", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlatformGetCharBytes(c.codePage, c.text), c.bytes) << c.codePage << " " << c.text;
}
