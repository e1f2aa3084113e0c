// The test-play pages drawn over a still of the screen: the picture list
// with its pages, footers and kept page, and the variable lists with their
// names; both leave at once outside test play.
#include "app/test_play_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "presentation/game_pictures.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"
#include "support/writers/database_writer.h"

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
    p->cellWidth = p->previousCellWidth = 64;
    p->cellHeight = p->previousCellHeight = 48;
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

// Shift held as the list opens lists only the pictures under the mouse, as
// the pictures' own mouse-over test finds them: a turned picture by its
// turned shape, the right and bottom edges included.
TEST_F(TestPlayPagesTest, PicturesUnderTheMouseAreThoseTheMouseOverTestFinds) {
  AddPicture(10);  // (100, 5) - (164, 53)
  AddPicture(20);  // (200, 5) - (264, 53)
  // Turned a quarter about its centre (132, 29): x 108 .. 156, y -3 .. 61.
  gPictures.pictures[0]->angle = gPictures.pictures[0]->startAngle = 900;
  // The sketch outline of entry k (at y = 20 + 40 k) on the list's page.
  const auto listedCount = [] {
    const PixelStore& frame = PlatformHeadlessLastFrame();
    int32_t count = 0;
    while (count < 11 && (frame.At(499, 30 + 40 * count) & 0xFFFFFFu) == PlatformGetColorCode(155, 155, 155)) ++count;
    return count;
  };
  const struct {
    int32_t x, y;
    int32_t listed;
  } cases[] = {
      {132, 58, 1},  // below the unturned box, inside the turned one
      {104, 29, 0},  // inside the unturned box, beside the turned one
      {264, 53, 1},  // the bottom-right corner of picture 20
      {265, 53, 0}, {150, 20, 1},
  };
  for (const auto& c : cases) {
    DrawGameScreen();
    gInput = InputState();
    gInput.shiftHeld = 1;
    gInput.mouseX = c.x;
    gInput.mouseY = c.y;
    ShowPictureDetailList();
    EXPECT_EQ(listedCount(), c.listed) << c.x << "," << c.y;
  }
  // Without Shift every picture is listed.
  DrawGameScreen();
  gInput = InputState();
  ShowPictureDetailList();
  EXPECT_EQ(listedCount(), 2);
}

// Down and the wheel only turn forward: on the last page, pressed or held,
// they never leave the list; the confirm key or the left button there
// leave it and start the next list at the first page.
TEST_F(TestPlayPagesTest, DownAndTheWheelNeverLeaveThePictureList) {
  const int32_t count = 30, perPage = 11;  // pages 0, 1 and 2
  const auto poll = [&](InputState in, PictureListKeys& keys, int32_t* page) {
    return PictureListPoll(in, keys, count, perPage, page);
  };
  InputState downHeld;
  downHeld.downHeld = 1;
  InputState downPressed = downHeld;
  downPressed.downPressed = 1;
  InputState wheel;
  wheel.wheel = -1;
  for (const InputState& in : {downPressed, wheel, downHeld}) {
    PictureListKeys keys;
    int32_t page = 2;
    for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(poll(in, keys, &page), PictureListStep::kStay) << i;
    EXPECT_EQ(page, 2);
  }
  // Held down on an earlier page turns after 12 polls.
  PictureListKeys keys;
  int32_t page = 1;
  for (int32_t i = 0; i < 12; ++i) ASSERT_EQ(poll(downHeld, keys, &page), PictureListStep::kStay) << i;
  EXPECT_EQ(poll(downHeld, keys, &page), PictureListStep::kTurned);
  EXPECT_EQ(page, 2);
  // The confirm key held on the last page leaves after 12 polls, back at 0.
  InputState confirmHeld;
  confirmHeld.confirmHeld = 1;
  keys = PictureListKeys();
  for (int32_t i = 0; i < 12; ++i) ASSERT_EQ(poll(confirmHeld, keys, &page), PictureListStep::kStay) << i;
  EXPECT_EQ(poll(confirmHeld, keys, &page), PictureListStep::kLeave);
  EXPECT_EQ(page, 0);
  InputState leftPressed;
  leftPressed.mouseLeftPressed = leftPressed.mouseLeftHeld = 1;
  page = 2;
  keys = PictureListKeys();
  EXPECT_EQ(poll(leftPressed, keys, &page), PictureListStep::kLeave);
  EXPECT_EQ(page, 0);
  // Up and the wheel turned up go back; Ctrl leaves on the page it is on.
  InputState up;
  up.wheel = 1;
  page = 2;
  EXPECT_EQ(poll(up, keys, &page), PictureListStep::kTurned);
  EXPECT_EQ(page, 1);
  InputState ctrl;
  ctrl.ctrlPressed = 1;
  EXPECT_EQ(poll(ctrl, keys, &page), PictureListStep::kLeave);
  EXPECT_EQ(page, 1);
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

// Closing the window on a page ends the game at once; the still of the
// screen the page was drawn over goes all the same.
TEST_F(TestPlayPagesTest, ClosingTheWindowOnAPageLeavesNoStillBehind) {
  AddPicture(1);
  const int32_t mainState = gGameRunState.mainState;
  const int32_t images = PlatformGetImageHandleCount();
  for (const bool pictures : {true, false}) {
    SCOPED_TRACE(pictures);
    PlatformHeadlessResetDevices();
    Script({{1, "close"}});
    pictures ? ShowPictureDetailList() : ShowVariableLists(1);
    EXPECT_EQ(gGameRunState.mainState, -1);
    EXPECT_EQ(PlatformGetImageHandleCount(), images);
  }
  gGameRunState.mainState = mainState;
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
