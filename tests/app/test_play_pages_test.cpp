// The test-play pages drawn over a still of the screen: the picture list
// with its pages, footers and kept page, and the variable lists with their
// names; both leave at once outside test play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/test_play_pages.h"
#include "catalogue/message_catalogue.h"
#include "data/database.h"
#include "platform/backend.h"
#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "presentation/game_pictures.h"
#include "state/game_variables.h"
#include "state/input_state.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"
#include "support/database_writer.h"

namespace {

class TestPlayPagesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    language_ = gMessageLanguage.load();
    gMessageLanguage = 1;
    PlatformHeadlessResetDevices();
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformSetScreenMode(640, 480);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    DrawGameScreen();
    gInput = InputState();
    gTestPlay = 1;
    savedTileSize_ = gTileSize;
    gTileSize = 32;
    gPictures.Clear(false);
    ResetTestPlayPages();
  }
  void TearDown() override {
    gPictures.Clear(false);
    ResetTestPlayPages();
    gTestPlay = 0;
    gTileSize = savedTileSize_;
    gInput = InputState();
    // The drawing defaults as a fresh program has them.
    PlatformSetDefaultFont("MS Gothic");
    PlatformSetDefaultFontSize(16);
    PlatformSetDefaultFontThickness(6);
    PlatformSetDefaultFontType(0);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    gMessageLanguage = language_;
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }
  // Something on the screen for the still.
  static void DrawGameScreen() {
    PlatformClearDrawTarget(nullptr);
    PlatformDrawBox(40, 40, 300, 200, PlatformGetColorCode(30, 120, 200), 1);
  }
  static void AddPicture(int32_t number) {
    auto p = std::make_unique<Game_Picture>();
    p->number = number;
    p->fileName = "Picture/pic" + std::to_string(number) + ".png";
    p->targetX = p->startX = number * 10;
    p->targetY = p->startY = 5;
    p->opacity = p->startOpacity = 255;
    p->cellWidth = 64;
    p->cellHeight = 48;
    p->drawLeft = number * 10;
    p->drawRight = number * 10 + 64;
    p->drawTop = 5;
    p->drawBottom = 53;
    p->showMapId = 1;
    p->showMapEvent = 3;
    p->showLine = 7;
    p->notReady = 0;
    gPictures.pictures.push_back(std::move(p));
  }
  // Input lines due after `frames` more frames were shown.
  static void Script(const std::vector<std::pair<int32_t, std::string>>& lines) {
    std::string text;
    const int32_t shown = PlatformHeadlessPresentCount();
    for (const auto& [frames, line] : lines) text += std::to_string(shown + frames) + " " + line + "\n";
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(text));
  }
  int32_t savedTileSize_ = 0;
  int32_t language_ = 0;
};

TEST_F(TestPlayPagesTest, PictureListPagesThroughAndKeepsItsPage) {
  for (int32_t n = 1; n <= 30; ++n) AddPicture(n);
  // 11 pictures a page: 11 / 30, 22 / 30, 30 / 30 (down, then the wheel);
  // down on the last page
  // does nothing, Ctrl leaves and keeps the page.
  const std::string first = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/varn_picture_list_" + std::to_string(::getpid()) + ".png";
  Script({{1, "shot " + first}, {1, "tap DOWN"}, {2, "wheel -1"}, {3, "tap DOWN"}, {3, "tap LCTRL"}});
  const int32_t before = PlatformHeadlessPresentCount();
  ShowPictureDetailList();
  EXPECT_EQ(PlatformHeadlessPresentCount() - before, 3);
  EXPECT_EQ(CompareWithGolden(PlatformHeadlessLastFrame(), "picture_list_last_page"), "");
  std::ifstream in(first, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(first.c_str());
  PixelStore firstPage;
  std::string error;
  ASSERT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), firstPage, error)) << error;
  EXPECT_EQ(CompareWithGolden(firstPage, "picture_list_first_page"), "");

  // Opened again it shows the kept page; the confirm key there leaves and
  // the next list starts at the first page.
  DrawGameScreen();
  Script({{1, "tap ENTER"}});
  ShowPictureDetailList();
  EXPECT_EQ(CompareWithGolden(PlatformHeadlessLastFrame(), "picture_list_last_page"), "");
  DrawGameScreen();
  ShowPictureDetailList();
  EXPECT_EQ(CompareWithGolden(PlatformHeadlessLastFrame(), "picture_list_first_page"), "");
}

TEST_F(TestPlayPagesTest, VariableListsNameEveryVariable) {
  PutDbTestType(gSystemDatabase, 14, {2000}, 3);
  PutDbTestType(gSystemDatabase, 4, {2000}, 2);
  PutDbTestType(gSystemDatabase, 5, {2000}, 1);
  PutDbTestType(gSystemDatabase, 6, {2000}, 2);
  gSystemDatabase.types[14].dataNames = {"Gold", "Steps", "A name far too long to fit in the column"};
  gSystemDatabase.types[4].dataNames = {"Hero", "Note"};
  gSystemDatabase.types[5].dataNames = {"Folder"};
  gSystemDatabase.types[6].dataNames = {"Face", "MsgX"};
  SetVariable(2000000, 1234);
  SetVariable(2000001, -5);
  SetStringVariable(3000000, nullptr, "Alice");
  SetStringVariable(3000001, nullptr, "a string variable longer than thirty-two bytes");
  const int32_t before = PlatformHeadlessPresentCount();
  ShowVariableLists(1);
  EXPECT_EQ(PlatformHeadlessPresentCount() - before, 1);  // one page, no second pass
  EXPECT_EQ(CompareWithGolden(PlatformHeadlessLastFrame(), "variable_lists"), "");
}

TEST_F(TestPlayPagesTest, EveryVariablePageHasItsHeaderAboveTheFirstRow) {
  // 120 variables fill the two columns of the first 640-pixel page; the
  // rest go on a second page.
  PutDbTestType(gSystemDatabase, 14, {2000}, 120);
  const std::string first = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/varn_variable_lists_" + std::to_string(::getpid()) + ".png";
  Script({{1, "shot " + first}, {1, "tap ENTER"}, {2, "tap ENTER"}});
  const int32_t before = PlatformHeadlessPresentCount();
  ShowVariableLists(1);
  ASSERT_EQ(PlatformHeadlessPresentCount() - before, 2);
  std::ifstream in(first, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(first.c_str());
  PixelStore firstPage;
  std::string error;
  ASSERT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), firstPage, error)) << error;
  const PixelStore secondPage = PlatformHeadlessLastFrame();
  // The header line (the interpreter's place) alone in the first column's
  // top ten rows, on the second page as on the first.
  int32_t differing = 0;
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 320; ++x) differing += firstPage.Row(y)[x] != secondPage.Row(y)[x];
  EXPECT_EQ(differing, 0);
  // And the second page's first column starts right below it.
  int32_t rowPixels = 0;
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 0; x < 320; ++x) rowPixels += firstPage.Row(y)[x] != secondPage.Row(y)[x];
  EXPECT_GT(rowPixels, 0);
}

TEST_F(TestPlayPagesTest, PagesAreForTestPlayOnly) {
  AddPicture(1);
  gTestPlay = 0;
  const int32_t before = PlatformHeadlessPresentCount();
  ShowPictureDetailList();
  ShowVariableLists(1);
  EXPECT_EQ(PlatformHeadlessPresentCount(), before);
}

}  // namespace
