#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/message_catalogue.h"
#include "state/main_state.h"
#include "support/map_draw_fixture.h"

namespace {

class GraphicCacheTest : public ::testing::Test, public MapDrawFixture {
 protected:
  void SetUp() override {
    WriteImage("Picture/a.png", MakeCharacterSheet(16, 8, 4, 2));
    WriteImage("Picture/b.png", MakeCharacterSheet(8, 8, 2, 2));
  }
};

TEST_F(GraphicCacheTest, ANameLoadsOnceWithItsCellsRowByRow) {
  ASSERT_EQ(LoadGraphic(4, 2, 0, "Picture/a.png"), 1);
  const int32_t entry = GraphicEntryOf("Picture/a.png");
  ASSERT_EQ(entry, 0);
  const auto& handles = gGraphicHandles[0];
  ASSERT_EQ(handles.size(), 1u + 8u);
  int32_t w, h;
  PlatformGetImageSize(handles[6], &w, &h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(PlatformGetImagePixel(handles[6], 5, 3), CharacterCellColour(6));  // column 1, row 1
  // A second call keeps the first call's grid.
  EXPECT_EQ(LoadGraphic(1, 1, 0, "Picture/a.png"), 1);
  EXPECT_EQ(gGraphicHandles.size(), 1u);
  EXPECT_EQ(gGraphicDivX[0], 4);
  // Cell sizes: larger than the image gives no cells; 0 counts as 1 pixel.
  ASSERT_EQ(LoadGraphic(100, 8, 1, "Picture/b.png"), 1);
  EXPECT_EQ(gGraphicHandles[1].size(), 1u);
  ReleaseGraphicCache();
  ASSERT_EQ(LoadGraphic(0, 8, 1, "Picture/b.png"), 1);
  EXPECT_EQ(gGraphicDivX[0], 16);
  EXPECT_EQ(gGraphicDivY[0], 2);
}

TEST_F(GraphicCacheTest, FailedLoadsLeaveNoEntryAndTryAgain) {
  EXPECT_EQ(LoadGraphic(1, 1, 0, ""), 0);
  EXPECT_EQ(LoadGraphic(1, 1, 0, "Picture/none.png"), 0);
  folder_.Write("Data/Picture/broken.png", "not an image");
  EXPECT_EQ(LoadGraphic(1, 1, 0, "Picture/broken.png"), 0);
  EXPECT_TRUE(gGraphicIndex.empty());
  WriteImage("Picture/none.png", MakeCharacterSheet(8, 8, 1, 1));
  EXPECT_EQ(LoadGraphic(1, 1, 0, "Picture/none.png"), 1);
  // Divided loads: a 1 x 1 grid or a missing file leaves the caller's list
  // alone; a file that is no image fills it with -1.
  std::vector<int32_t> cells = {7};
  const int32_t whole = LoadDividedGraphic(1, 1, &cells, 1, "Picture/b.png");
  EXPECT_GE(whole, 1);
  EXPECT_EQ(cells, std::vector<int32_t>{7});
  EXPECT_EQ(LoadDividedGraphic(2, 1, &cells, 1, "Picture/none2.png"), -1);
  EXPECT_EQ(cells, std::vector<int32_t>{7});
  EXPECT_EQ(LoadDividedGraphic(2, 1, &cells, 1, "Picture/broken.png"), -1);
  EXPECT_EQ(cells, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_GE(LoadDividedGraphic(2, 2, &cells, 0, "Picture/b.png"), 1);
  EXPECT_EQ(cells.size(), 5u);
  EXPECT_EQ(LoadDividedGraphic(1, 1, nullptr, 1, ""), -1);
}

// A file that is there but cannot be read as an image is reported with
// advice that holds on this system (the file's permissions, a damaged
// file), not with the catalogue's advice to run the game as a Windows
// administrator.
TEST_F(GraphicCacheTest, AnImageThatCannotBeReadIsReportedWithAdviceThatHoldsHere) {
  const int32_t language = gMessageLanguage;
  folder_.Write("Data/Picture/broken.png", "not an image");
  const struct {
    int32_t language;
    const char* advice;
  } cases[] = {
      {1,
       "Check that the player may read the file (its permissions, as ls -l shows them) and that it is a whole "
       "image file."},
      {0, "ファイルの読み取り権限（ls -l で見られます）と、画像ファイルが壊れていないかを確かめてください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    gMessageLanguage = c.language;
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
    gGameRunState.mainState = kMainRunning;  // reports are shown while the game runs
    EXPECT_EQ(LoadGraphic(1, 1, 0, "Picture/broken.png"), 0);
    const std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    const std::string log(bytes.begin(), bytes.end());
    EXPECT_NE(log.find(c.advice), std::string::npos) << log;
    EXPECT_NE(log.find("Picture/broken.png"), std::string::npos) << log;
    EXPECT_EQ(log.find("Windows"), std::string::npos) << log;
  }
  gMessageLanguage = language;
}

TEST_F(GraphicCacheTest, ReloadRenewsInPlaceOrMakesNewHandlesAndStopsAtAMissingFile) {
  ASSERT_EQ(LoadGraphic(4, 2, 0, "Picture/a.png"), 1);
  ASSERT_EQ(LoadGraphic(2, 2, 0, "Picture/b.png"), 1);
  std::vector<std::vector<int32_t>> before;
  for (const OwnedHandleList& entry : gGraphicHandles) before.push_back(entry.handles());
  const int32_t images = PlatformGetImageHandleCount();
  // New pixels in place: the handles stay and the cells show the new file.
  WriteImage("Picture/a.png", PixelStore(64, 16, true, PackPixel(1, 2, 3, 255)));
  EXPECT_EQ(ReLoadGraphic(0), 1);
  EXPECT_EQ(gGraphicHandles[0].handles(), before[0]);
  EXPECT_EQ(gGraphicHandles[1].handles(), before[1]);
  EXPECT_EQ(PlatformGetImagePixel(gGraphicHandles[0][3], 1, 1), PackPixel(1, 2, 3, 255));
  EXPECT_EQ(ReLoadGraphic(1), 1);
  ASSERT_EQ(gGraphicHandles[0].size(), before[0].size());
  EXPECT_EQ(PlatformGetImagePixel(gGraphicHandles[0][3], 1, 1), PackPixel(1, 2, 3, 255));
  EXPECT_EQ(PlatformGetImageHandleCount(), images) << "the old handles were released";
  // "a" sorts first: once it is gone, "b" is not reloaded.
  std::filesystem::remove(folder_.path() / "Data/Picture/a.png");
  const std::vector<int32_t> kept = gGraphicHandles[1].handles();
  EXPECT_EQ(ReLoadGraphic(1), 0);
  EXPECT_EQ(gGraphicHandles[1].handles(), kept);
  EXPECT_EQ(ReleaseGraphicCache(), 1);
  EXPECT_TRUE(gGraphicHandles.empty() && gGraphicIndex.empty() && gGraphicDivX.empty() && gGraphicDivY.empty());
  EXPECT_EQ(PlatformGetImageHandleCount(), images - static_cast<int32_t>(before[0].size() + before[1].size()));
}

}  // namespace
