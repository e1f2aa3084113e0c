// Fonts by language and slot, the font cache and its clears, icons.
#include "presentation/font_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "data/files/path_resolver.h"
#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "state/game_system.h"
#include "state/variables_fixture.h"
#include "support/writers/image_files.h"

namespace {

// Fixture for the font tests: each test starts from zeroed settings, ten empty basic-data strings
// and empty cache lists, and TearDown deletes every platform font and puts the saved basic data
// back, so one test's faces and handles never reach the next.
class FontCacheTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    // SetUp overwrites the global basic data, so it is copied here first and restored in TearDown.
    savedBasic_ = gGameBasicData;
    gGameBasicData.settings.assign(GameBasicData::kSettingCount, 0);
    gGameBasicData.strings.assign(10, "");
    ClearFontCacheLists();
  }
  void TearDown() override {
    ClearFontCacheLists();
    PlatformDeleteAllFonts();
    gGameBasicData = savedBasic_;
    VariablesTest::TearDown();
  }
  // Each call writes both settings and runs the whole font setup again, so a test can switch
  // language or font mode mid-way.
  void SetUpWith(int language, int fontMode) {
    gGameBasicData.settings[GameBasicData::kLanguage] = static_cast<uint8_t>(language);
    gGameBasicData.settings[GameBasicData::kFontMode] = static_cast<uint8_t>(fontMode);
    SetUpFonts();
  }
  void WriteIcon(const std::string& name, int size) {
    // The icon is square, so the width and height checks below both read back `size`.
    folder_.Write("Data/BasicData/" + name, WritePngFile(MakeTestPicture(size, size, true), 6));
  }

  GameBasicData savedBasic_;
};

TEST_F(FontCacheTest, DefaultFaceFollowsTheLanguageChain) {
  const struct {
    int language;
    const char* face;
  } cases[] = {
      {1, "Yu Gothic UI"},    {255, "Yu Gothic UI"},  // -1 counts as Japanese
      {102, "Malgun Gothic"},                         // 102 remainder 100 is 2
      {4, "Microsoft YaHei"}, {5, "Tahoma"},         {6, "Segoe UI"},
  };
  // Every language case must also set the system's face text and code page 65001.
  for (const auto& c : cases) {
    SetUpWith(c.language, 0);
    EXPECT_EQ(gFontCache.defaultFace, c.face) << c.language;
    EXPECT_EQ(gGameSystem.fontFaceText, c.face);
    EXPECT_EQ(gTextCodePage, 65001);
  }
  // The face left is the one set by the language-6 case just before.
  SetUpWith(9, 0);  // no chain: the face stays
  EXPECT_EQ(gFontCache.defaultFace, "Segoe UI");
}

TEST_F(FontCacheTest, SlotFacesFontModesAndFaceRequests) {
  gGameBasicData.strings[GameBasicData::kFirstFontFace] = "Arial";
  gGameBasicData.strings[GameBasicData::kFirstFontFace + 1] = "Not Installed Face";
  // Font mode 2 doubles the text scale and gives two font types; a face that is not installed is
  // still stored until making a font with it fails.
  SetUpWith(1, 2);
  EXPECT_EQ(gFontCache.faces[0], "Arial");
  EXPECT_EQ(gFontCache.faces[1], "Not Installed Face");  // kept until a font fails
  EXPECT_EQ(gFontCache.faces[2], "Yu Gothic UI");
  EXPECT_EQ(gTextScalePercent, 200);
  EXPECT_EQ(gFontCache.fontTypes, (std::array<int32_t, 2>{0, 1}));
  SetUpWith(1, 1);
  EXPECT_EQ(gFontCache.defaultAntiAlias, 0);
  EXPECT_EQ(gTextScalePercent, 100);

  // A face that exists is stored with slot value 1; an unknown face gives -1, keeps the request
  // text and falls back to the basic data's face; an empty face gives 0 and the default face.
  SetFontFace(2, "Courier New");
  EXPECT_EQ(gFontCache.faces[2], "Courier New");
  EXPECT_EQ(gGameSystem.fontSlotValues[2], 1);
  SetFontFace(0, "No Such Face");
  EXPECT_EQ(gFontCache.faces[0], "Arial");  // the basic data's face again
  EXPECT_EQ(gGameSystem.fontSlotValues[0], -1);
  EXPECT_EQ(gGameSystem.fontFaceRequests[0], "No Such Face");
  SetFontFace(4, "");
  EXPECT_EQ(gGameSystem.fontFaceText, "Yu Gothic UI");
  EXPECT_EQ(gGameSystem.fontSlotValues[4], 0);
}

TEST_F(FontCacheTest, HandlesAreCachedAndClearedAfterTheCreationLimit) {
  SetUpWith(1, 0);
  // Mode -1 under font mode 0 takes the anti-aliased list.
  const int32_t font = gFontCache.Get(0, 20, 5, 0, -1);
  // The lists are indexed by the first argument, the fourth argument, the anti-alias list and the
  // size, as the two handle checks show.
  ASSERT_GT(font, 0);
  EXPECT_EQ(gFontCache.handleLists[0][0][1][20], font);
  // The same arguments return the cached handle, so the created count stays at 1.
  EXPECT_EQ(gFontCache.Get(0, 20, 5, 0, -1), font);
  EXPECT_EQ(gFontCache.createdCount, 1);
  EXPECT_GT(gFontCache.Get(0, 20, 5, 2, 0), 0);
  EXPECT_NE(gFontCache.handleLists[0][2][0][20], 0);

  // The count is 2 here; each new size in slot 1 adds one until the count passes the limit, ending
  // at 101.
  for (int32_t size = 21; gFontCache.createdCount <= FontCache::kCreationLimit; ++size)
    gFontCache.Get(1, size, 5, 0, 0);
  EXPECT_EQ(gFontCache.createdCount, 101);
  // Even a cached font is made again: the cache is cleared first.
  gFontCache.Get(0, 20, 5, 0, -1);
  // Over the limit, the cache is cleared and the count starts again, so slot 1's size-21 handle
  // reads 0.
  EXPECT_EQ(gFontCache.createdCount, 1);
  EXPECT_EQ(gFontCache.handleLists[1][0][0][21], 0);
}

TEST_F(FontCacheTest, ARealCjkFaceDrawsJapanese) {
  SetUpWith(1, 0);
  PlatformSetScreenMode(64, 32);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformClearDrawTargetAll();
  const int32_t font = gFontCache.Get(0, 24, 5, 0, -1);
  ASSERT_GT(font, 0);
  EXPECT_GT(PlatformGetTextWidthWithFont("あ漢", -1, font), 30);
  ASSERT_EQ(PlatformDrawTextWithFont(0, 0, "あ漢", PlatformGetColorCode(255, 255, 255), font), 0);
  int32_t lit = 0;
  auto bb = BackBuffer();
  for (int32_t y = 0; y < bb->height; ++y)
    for (int32_t x = 0; x < bb->width; ++x) lit += (bb->At(x, y) & 0xFFFFFFu) != 0;
  EXPECT_GT(lit, 60);
}

TEST_F(FontCacheTest, IconsFromTheListFileOrTheFolder) {
  WriteIcon("icon001.png", 8);
  WriteIcon("icon1000.png", 12);
  WriteIcon("icon005.png", 6);
  WriteIcon("icon0005.png", 7);
  // The list mixes CRLF and LF line ends; both names load, and icon005.png, absent from the list,
  // leaves slot 5 at 0.
  folder_.Write("Data/BasicData/EncodedIconList.xxxxx", std::string("icon001.png\r\nicon1000.png\n"));
  InvalidateAllFolderListings();
  LoadIcons();
  // The arrays are sized by the highest icon number plus one: 1000 + 1.
  ASSERT_EQ(gIconHandles.size(), 1001u);
  EXPECT_GT(gIconHandles[1], 0);
  EXPECT_GT(gIconHandles[1000], 0);
  EXPECT_EQ(gIconHandles[5], 0);
  EXPECT_EQ(gIconWidths[1000], 12);
  EXPECT_EQ(gIconHeights[1], 8);

  // Without the list the folder is read: icon0005.png is no icon, icon005.png is.
  std::filesystem::remove(folder_.path() / "Data/BasicData/EncodedIconList.xxxxx");
  InvalidateAllFolderListings();
  // The first set's handle is kept to show that reloading deletes the old images.
  const int32_t first = gIconHandles[1];
  LoadIcons();
  EXPECT_EQ(PlatformGetImageSize(first, nullptr, nullptr), -1);  // the first set was deleted
  ASSERT_EQ(gIconHandles.size(), 1001u);
  EXPECT_EQ(gIconWidths[5], 6);
  EXPECT_GT(gIconHandles[1], 0);
  EXPECT_GT(gIconHandles[1000], 0);
}

}  // namespace
