#include "interpreter/commands/command_families.h"
#include "presentation/picture_fixture.h"
#include "presentation/picture_values.h"
#include "state/game_interpreter.h"

namespace {

constexpr int32_t kRange = 0x1000000;
constexpr int32_t kExtended = 0x4000000;

class PictureCommandTest : public PictureTest {
 protected:
  // Runs one picture command; args are those after the code, padded to at
  // least `count` integers.
  void Run(std::vector<int32_t> args, std::vector<std::string> strings = {}, size_t count = 0) {
    command_.args = {150};
    command_.args.insert(command_.args.end(), args.begin(), args.end());
    if (command_.args.size() < count) command_.args.resize(count, 0);
    command_.strings = std::move(strings);
    in_.currentCommand = &command_;
    EXPECT_EQ(RunPictureCommand(in_), CommandResult::Continue);
  }

  // A show of source kind `kind` with the usual operands: number, time,
  // divisions, pattern, opacity, x, y, zoom, angle.
  void Show(int32_t option, int32_t number, int32_t x, int32_t y, const std::string& name,
            std::vector<int32_t> tail = {}) {
    std::vector<int32_t> args{option, number, 0, 1, 1, 1, 255, x, y, 100, 0, 0};
    args.insert(args.end(), tail.begin(), tail.end());
    Run(args, {name});
  }

  Game_Interpreter in_;
  EventCommand command_;
};

TEST_F(PictureCommandTest, ShowsARangeWhoseEndsMayComeSwapped) {
  WriteImage("a.png", 8, 8);
  // Colour word, delay, range end 3 below the number 5.
  Show(kRange, 5, 10, 20, "a.png", {0x646464, 0, 3});
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(gPictures[0].targetX, 10);
  // Without the range bit the end is ignored.
  Show(0, 9, 0, 0, "a.png", {0x646464, 0, 12});
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 4, 5, 9}));
}

TEST_F(PictureCommandTest, OptionNibblesGoToBlendAndAnchor) {
  WriteImage("a.png", 8, 8);
  // Blend 3 in bits 8-11, anchor 1 in bits 12-15, relative, scroll link.
  Show((3 << 8) | (1 << 12) | 0x2000000, 1, 0, 0, "a.png");
  const Game_Picture& p = gPictures[0];
  EXPECT_EQ(p.blendMode, 3);
  EXPECT_EQ(p.anchor, 1);
  EXPECT_EQ(p.scrollLinked, 1);
  Show(0x8000000, 2, 0, 0, "a.png");
  EXPECT_EQ(gPictures[1].altDraw, 1);
  EXPECT_EQ(gPictures[1].scrollLinked, 0);
}

TEST_F(PictureCommandTest, ColourChannelsAreClampedAndZoomModesApplied) {
  WriteImage("a.png", 8, 8);
  // Colour from channels 250, -5, 100; zoom mode 3 with a vertical zoom of 40.
  Show(3 << 20, 1, 0, 0, "a.png", {0x2000000, 0, 0, 250, -5, 100, 40});
  const Game_Picture& p = gPictures[0];
  EXPECT_EQ(p.toneRed, ToneFromChannel(200));
  EXPECT_EQ(p.toneGreen, ToneFromChannel(0));
  EXPECT_EQ(p.toneBlue, 0);
  EXPECT_EQ(p.zoomX, 100);
  EXPECT_EQ(p.zoomY, 40);
  // A move in zoom mode 4 keeps both zooms.
  Run({1 | (4 << 20), 1, 0, 0, 0, 1, 255, 5, 5, 300, 0});
  EXPECT_EQ(gPictures[0].zoomY, 40);
  EXPECT_EQ(gPictures[0].targetX, 5);
}

TEST_F(PictureCommandTest, MovesAndErasesTouchOnlyExistingPictures) {
  WriteImage("a.png", 8, 8);
  Show(0, 2, 0, 0, "a.png");
  Show(0, 4, 0, 0, "a.png");
  Run({1 | kRange, 1, 0, 0, 0, 1, 255, 50, 60, 100, 0, 0, 0x646464, 0, 5});
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(gPictures[0].targetX, 50);
  EXPECT_EQ(gPictures[1].targetY, 60);
  // Erase 1..3 over 0 frames.
  Run({2 | kRange, 1, 0, 0, 0, 3});
  RunFrames(1);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{4}));
}

TEST_F(PictureCommandTest, ADelayResetDropsQueuedCommands) {
  WriteImage("a.png", 8, 8);
  // A show delayed by 5 frames, then a delay reset of 1..10.
  Show(0, 6, 0, 0, "a.png", {0x646464, 5});
  ASSERT_EQ(gPictures[0].queueValues.size(), 1u);
  Run({3 | kRange, 1, 10});
  EXPECT_TRUE(gPictures[0].queueValues.empty());
  RunFrames(10);
  EXPECT_EQ(gPictures[0].notReady, 1);  // never shown
}

TEST_F(PictureCommandTest, SourceKindsPickTheirShow) {
  WriteImage("a/nb.png", 8, 8);
  // Kind 0: a line feed in the name becomes backslash n.
  Show(0, 1, 0, 0, "a\nb.png");
  EXPECT_EQ(gPictures[0].fileName, "a\\nb.png");
  EXPECT_EQ(gPictures[0].erased, 0);
  // Kind 2: a string picture.
  Show(2 << 4, 2, 0, 0, "text");
  EXPECT_EQ(gPictures[1].isStringPicture, 1);
  EXPECT_EQ(gPictures[1].textBlock.pendingText, "text");
  // Kind 3: a shape, sized by the divisions.
  Run({3 << 4, 3, 0, 40, 20, 1, 255, 0, 0, 100, 0}, {"<SQUARE>"});
  EXPECT_EQ(gPictures[2].isShapePicture, 1);
  EXPECT_EQ(gPictures[2].divisionsX, 40);
  // Kinds above 4 show nothing.
  Show(5 << 4, 4, 0, 0, "a.png");
  EXPECT_EQ(gPictures.size(), 3u);
}

TEST_F(PictureCommandTest, TheExtendedLayoutShowsAndMovesByCorners) {
  WriteImage("a.png", 8, 8);
  Run({kExtended, 1, 0, 1, 1, 1, 255, 10, 20, 100, 0, 0, 0x646464, 0, 0, 0, 0, 0, 0, 30, 20, 10, 40, 30, 40},
      {"a.png"});
  const Game_Picture& p = gPictures[0];
  EXPECT_EQ(p.cornerMode, 1);
  EXPECT_EQ(p.cornerX, (std::array<double, 4>{10, 30, 10, 30}));
  EXPECT_EQ(p.cornerY, (std::array<double, 4>{20, 20, 40, 40}));
  // A relative extended move adds to every corner.
  Run({1 | kExtended | 0x10000, 1, 0, 0, 0, 1, 255, 5, 1, 100, 0, 0, 0x646464, 0, 0, 0, 0, 0, 0, 5, 1, 5, 1, 5, 1});
  EXPECT_EQ(gPictures[0].cornerX, (std::array<double, 4>{15, 35, 15, 35}));
  EXPECT_EQ(gPictures[0].cornerY, (std::array<double, 4>{21, 21, 41, 41}));
}

}  // namespace
