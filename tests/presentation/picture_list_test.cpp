/*
 * Tests the numbered picture list gPictures, whose records stay in number order. Find and
 * FindPictureSlot return the slot a sorted lower-bound search would give. ShowPictures, ShowFile
 * and ShowStringPictures insert the numbers that are missing and reshow the records that already
 * exist. RunFrames advances frames, counting down moves, timed erases and delayed commands. Loaded
 * images live in gPictureImages entries shared by file name and divisions; the tests check that an
 * entry and its platform handles go away only when the last picture using them is removed.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "picture_fixture.h"
#include "presentation/picture_values.h"

namespace {

using PictureListTest = PictureTest;

// Looks up the record with exactly this number and reports the number if it is absent; callers use
// it only for numbers they expect to be shown.
Game_Picture& Picture(int32_t number) {
  Game_Picture* p = gPictures.FindExact(number);
  EXPECT_NE(p, nullptr) << number;
  return *p;
}

// Gives the position now by blending target and start by frames left over the move length; a
// negative count is clamped to 0 so it reads as the target. For example, start 100, target 200 and
// 30 of 60 frames left give 150.
double CurrentX(const Game_Picture& p) {
  return Interpolate(p.targetX, p.startX, std::max(0, p.moveFramesLeft), p.moveFrames);
}
double CurrentY(const Game_Picture& p) {
  return Interpolate(p.targetY, p.startY, std::max(0, p.moveFramesLeft), p.moveFrames);
}

TEST_F(PictureListTest, SearchFindsTheSlotOfANumber) {
  int32_t index = -1;
  int32_t wanted = 3;
  // On an empty list every number's slot is 0.
  FindPictureSlot(&wanted, &index);
  EXPECT_EQ(index, 0);  // empty list
  // Records are appended in ascending order, and Reindex rebuilds the look-up before any search.
  for (int32_t n : {5, 7}) gPictures.InsertFresh(gPictures.size()).number = n;
  gPictures.Reindex();
  const struct {
    int32_t wanted;
    int32_t index;
  } cases[] = {{6, 1}, {5, 0}, {7, 1}, {8, 2}, {-1000, 0}, {std::numeric_limits<int32_t>::max(), 2}};
  for (const auto& c : cases) {
    FindPictureSlot(&c.wanted, &index);
    EXPECT_EQ(index, c.index) << c.wanted;
  }
  // Many records: the buckets skip ahead and still land on the number.
  gPictures.Clear(false);
  // 1000 even numbers from 0 to 1998; an odd n maps to slot (n + 1) / 2, so 999 gives 500, just
  // past 998 at slot 499, and 1999 gives 1000, the size.
  for (int32_t n = 0; n < 1000; ++n) gPictures.InsertFresh(gPictures.size()).number = n * 2;
  gPictures.Reindex();
  for (int32_t n : {0, 1, 2, 999, 1000, 1998, 1999}) EXPECT_EQ(gPictures.Find(n), (n + 1) / 2) << n;
}

// Numbers bunched, spread and at the ends of the int range: every look-up
// lands where a plain sorted search does.
TEST_F(PictureListTest, SearchAgreesWithASortedSearchOnAnySpreadOfNumbers) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // One number, both int32 extremes, and dense runs broken by wide gaps, so the look-up meets
  // spacings far from even.
  const std::vector<std::vector<int32_t>> lists = {
      {42},
      {kMin, kMax},
      {kMin, -5, 0, 1, 2, 3, 1000000, kMax - 1},
      {0, 1, 2, 3, 4, 5, 6, 7, 100000, 100001, 100002, 2000000000},
  };
  for (const std::vector<int32_t>& numbers : lists) {
    gPictures.Clear(false);
    for (int32_t n : numbers) gPictures.InsertFresh(gPictures.size()).number = n;
    gPictures.Reindex();
    // Wanted values sit on, just beside and between the listed numbers, and every listed number is
    // added as well.
    std::vector<int32_t> wanted = {kMin, kMin + 1, -6, -5, -4, 0, 1, 4, 8, 99999, 100003, 1000000, kMax - 1, kMax};
    for (int32_t n : numbers) wanted.push_back(n);
    for (int32_t w : wanted) {
      // std::lower_bound supplies the reference slot, which needs each list to be ascending.
      const int32_t expected =
          static_cast<int32_t>(std::lower_bound(numbers.begin(), numbers.end(), w) - numbers.begin());
      EXPECT_EQ(gPictures.Find(w), expected) << w << " among " << numbers.size();
    }
  }
}

TEST_F(PictureListTest, ARangeInsertsMissingNumbersAndShowsExistingOnesInPlace) {
  WriteImage("a.png", 8, 8);
  ShowFile(2, 2, "a.png");
  ShowFile(10, 10, "a.png");
  // The address of record 2 is kept to prove that a range shown over it updates it in place.
  Game_Picture* two = &Picture(2);
  // Range 1 to 3 at (5, 6): 1 and 3 are inserted around 2, which takes the new target, so the
  // count grows from 2 to 4.
  ShowFile(1, 3, "a.png", 5, 6);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3, 10}));
  EXPECT_EQ(&Picture(2), two);  // the record itself is kept, not moved
  EXPECT_EQ(Picture(2).targetX, 5);
  EXPECT_EQ(gPictures.count, 4);
  // Backwards: nothing shown.
  ShowFile(30, 20, "a.png");
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3, 10}));
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(PictureListTest, WideRangesAreWarnedAboutAndTooWideOnesDoNothing) {
  PictureShowArgs args;
  // 0 to 9999 is exactly 10,000 pictures, the most allowed without a warning.
  ShowPictures(0, 9999, "<SQUARE>", args, true);
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(gPictures.size(), 10000u);
  gPictures.Clear(false);
  // One number more: the warning is reported, yet all 10,001 pictures are still shown.
  ShowPictures(0, 10000, "<SQUARE>", args, true);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"PictureControl error: Picture range is exceeded 10,000."});
  EXPECT_EQ(gPictures.size(), 10001u);
  gPictures.Clear(false);
  // The full int32 range is reported once and shows nothing at all.
  ShowPictures(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "<SQUARE>", args, true);
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_EQ(gPictures.size(), 0u);
}

TEST_F(PictureListTest, ErasingOverTimeRemovesThePictureAndReleasesItsImageOnce) {
  WriteImage("a.png", 8, 8);
  // The handle count is sampled before loading so the end can check that every handle taken for
  // the image is returned.
  const int32_t handlesBefore = PlatformGetImageHandleCount();
  ShowFile(1, 3, "a.png");
  EXPECT_EQ(PictureImageCount(), 1u);
  // An erase over 10 frames keeps the record for 9 frames and removes it on the 10th.
  Picture(2).Erase(10, 0, PictureNoToneBit);
  RunFrames(9);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));
  RunFrames(1);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(PictureImageCount(), 1u);  // 1 and 3 still show it
  // An erase with time 0 marks the record erased at once, but it leaves the list only on the next
  // frame, which also drops the last use of the image.
  for (int32_t n : {1, 3}) Picture(n).Erase(0, 0, PictureNoToneBit);
  EXPECT_EQ(Picture(1).erased, 1);
  RunFrames(1);
  EXPECT_TRUE(gPictures.size() == 0);
  EXPECT_EQ(PictureImageCount(), 0u);
  EXPECT_EQ(PlatformGetImageHandleCount(), handlesBefore);
}

TEST_F(PictureListTest, ImagesAreSharedByNameAndDivisions) {
  WriteImage("a.png", 100, 50);
  // 4 by 2 divisions of a 100 by 50 image make 8 cells; the same name and divisions again reuse
  // the same entry.
  ShowFile(1, 1, "a.png", 0, 0, 0, 4, 2);
  ShowFile(2, 2, "a.png", 0, 0, 0, 4, 2);
  EXPECT_EQ(PictureImageCount(), 1u);
  EXPECT_EQ(Picture(1).image, Picture(2).image);
  EXPECT_EQ(Picture(1).cells, Picture(2).cells);
  EXPECT_EQ(Picture(1).cells.size(), 8u);
  // 3 by 2 divisions make a second entry; the cells are 100 / 3 = 33 wide, truncated, and 50 / 2 =
  // 25 high.
  ShowFile(3, 3, "a.png", 0, 0, 0, 3, 2);
  EXPECT_EQ(PictureImageCount(), 2u);
  EXPECT_EQ(Picture(3).cellWidth, 33);
  EXPECT_EQ(Picture(3).cellHeight, 25);
  // More divisions than pixels: reported, one cell, the entry keeps the request.
  ShowFile(4, 4, "a.png", 0, 0, 0, 200, 1);
  EXPECT_EQ(TakeReports(),
            std::vector<std::string>{"Vertical split is larger than disply size! W200 split H1 split Size X=100 Y=50"});
  EXPECT_EQ(Picture(4).divisionsX, 1);
  EXPECT_EQ(Picture(4).cells.size(), 1u);
  EXPECT_EQ(gPictureImages.back().divX, 200);
  // Pictures 1 and 2 share; erasing one keeps the entry, both drop it.
  Picture(1).Erase(0, 0, PictureNoToneBit);
  RunFrames(1);
  // Three entries remain: 1 and 2 share one, and 3 and 4 hold one each.
  EXPECT_EQ(PictureImageCount(), 3u);
  Picture(2).Erase(0, 0, PictureNoToneBit);
  Picture(3).Erase(0, 0, PictureNoToneBit);
  Picture(4).Erase(0, 0, PictureNoToneBit);
  RunFrames(1);
  EXPECT_EQ(PictureImageCount(), 0u);
}

TEST_F(PictureListTest, ShowRefusalsAreReportedAndErase) {
  WriteImage("a.png", 8, 8);
  // A missing file is reported, and the record is left erased.
  ShowFile(1, 1, "missing.png");
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"[Picture display] File Read Error"});
  EXPECT_EQ(Picture(1).erased, 1);
  // The product passes 10,000 only by 32-bit overflow: still refused.
  ShowFile(2, 2, "a.png", 0, 0, 0, 65536, 65537);
  EXPECT_EQ(Picture(2).erased, 1);
  EXPECT_EQ(TakeReports().size(), 1u);
  // 100 by 100 divisions are refused as well, leaving the record erased.
  ShowFile(3, 3, "a.png", 0, 0, 0, 100, 100);
  EXPECT_EQ(Picture(3).erased, 1);
  // A bracketed name that is no capture: nothing loaded, no entry.
  ShowFile(4, 4, "<NOTHING>");
  EXPECT_EQ(Picture(4).erased, 1);
  EXPECT_EQ(PictureImageCount(), 0u);
  // Erased records are removed on the next frame.
  RunFrames(1);
  EXPECT_EQ(gPictures.size(), 0u);
}

TEST_F(PictureListTest, OnlyAPlainShowChecksThePatternBeforeTakingItsTime) {
  WriteImage("a.png", 16, 8);  // two cells of 8 x 8
  const std::string tooLarge = "Error [Picture] Pattern number is too large! > ID1 Pattern 5(Max2)";
  const struct {
    const char* what;
    bool extended;
    int32_t pattern;
    std::vector<std::string> reports;
    int32_t moveFramesLeft;  // -1: the new picture does not fade in
    int cornerMode;
  } cases[] = {
      {"plain, pattern within the cells", false, 2, {}, 30, 0},
      {"plain, pattern past the cells", false, 5, {tooLarge}, -1, 0},
      {"extended, pattern past the cells", true, 5, {}, 30, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureShowArgs args;
    args.divX = 2;
    args.pattern = c.pattern;
    args.time = 30;
    args.corners = {0, 0, 16, 0, 0, 8, 16, 8};
    if (c.extended) {
      ShowPicturesExtended(1, 1, "a.png", args);
    } else {
      ShowPictures(1, 1, "a.png", args, false);
    }
    const Game_Picture& p = Picture(1);
    EXPECT_EQ(TakeReports(), c.reports);
    EXPECT_EQ(p.moveFramesLeft, c.moveFramesLeft);
    EXPECT_EQ(p.startOpacity, 0);
    EXPECT_EQ(static_cast<int>(p.cornerMode), c.cornerMode);
    // The list is emptied between cases so that each show creates picture 1 afresh.
    gPictures.Clear(true);
  }
}

// A picture shown where no image was fades in from the look it is given:
// the start values are its new ones but the opacity, 0. An extended show
// that keeps the angle starts from angle 0, and a colour that keeps the
// tone leaves the start tone where the last move had it.
TEST_F(PictureListTest, ANewPictureFadesInFromItsNewLook) {
  WriteImage("a.png", 16, 8);
  enum Kind { kPlain, kExtended, kString };
  const struct {
    const char* what;
    Kind kind;
    int32_t angle;
    bool keepTone;
    int32_t startAngle;
  } cases[] = {
      {"plain show", kPlain, 300, false, 300},
      {"extended show", kExtended, 300, false, 300},
      {"extended show keeping the angle", kExtended, PictureKeepValue, false, 0},
      {"string show", kString, 300, false, 300},
      {"plain show keeping the tone", kPlain, 300, true, 300},
      {"extended show keeping the tone", kExtended, 300, true, 300},
      {"string show keeping the tone", kString, 300, true, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gPictures.Clear(true);
    // A string picture (no image) turned to 450 and half way through a
    // tone change from 0 to 100.
    ShowStringPictures(1, 1, "x", PictureShowArgs{});
    // The record being replaced is 4 of 10 frames into a red tone move from 0 to 100.
    Game_Picture& before = Picture(1);
    before.angle = 450;
    before.toneRed = 100;
    before.startToneRed = 0;
    before.moveFrames = 10;
    before.moveFramesLeft = 6;
    PictureShowArgs args;
    args.divX = 2;
    args.x = 40;
    args.y = 30;
    args.corners = {0, 0, 16, 0, 0, 8, 16, 8};
    args.pattern = 2;
    args.opacity = 200;
    args.flags = 1;  // additive
    args.time = 20;
    args.zoomX = 150;
    args.zoomY = 120;
    args.angle = c.angle;
    args.anchor = 1;
    // PictureNoToneBit in the colour keeps the old tone; any other colour sets a new one.
    args.colour = c.keepTone ? PictureNoToneBit : 0x0A1E32;
    if (c.kind == kPlain) ShowPictures(1, 1, "a.png", args, false);
    if (c.kind == kExtended) ShowPicturesExtended(1, 1, "a.png", args);
    if (c.kind == kString) ShowStringPictures(1, 1, "Hi", args);
    const Game_Picture& p = Picture(1);
    EXPECT_EQ(p.startOpacity, 0);
    EXPECT_EQ(p.opacity, 200);
    EXPECT_EQ(p.startPattern, 2);
    EXPECT_EQ(p.startBlendMode, 1);
    EXPECT_EQ(p.startZoomX, 150);
    EXPECT_EQ(p.startZoomY, 120);
    EXPECT_EQ(p.startAnchor, 1);
    // On an extended show that keeps the angle, the start is 0 rather than the old 450.
    EXPECT_EQ(p.startAngle, c.startAngle);
    if (c.keepTone) {
      EXPECT_EQ(p.toneRed, 100);
      EXPECT_EQ(p.startToneRed, 50);  // the tone one frame on: 100 - 100 x 5 / 10
    } else {
      EXPECT_NE(p.toneRed, 100);
      EXPECT_EQ(p.startToneRed, p.toneRed);
      EXPECT_EQ(p.startToneGreen, p.toneGreen);
      EXPECT_EQ(p.startToneBlue, p.toneBlue);
    }
    // An extended show places the picture by its corners, so the start corners equal the new ones;
    // the other shows start at the new x and y.
    if (c.kind == kExtended) {
      EXPECT_EQ(p.startCornerX, p.cornerX);
      EXPECT_EQ(p.startCornerY, p.cornerY);
    } else {
      EXPECT_EQ(p.startX, 40);
      EXPECT_EQ(p.startY, 30);
    }
  }
}

TEST_F(PictureListTest, MovesWalkFromStartToTargetByTheFrameStep) {
  WriteImage("a.png", 8, 8);
  for (int32_t speed : {1, 2}) {
    // At speed 2 each frame advances the move by two, so half the frames reach the same point.
    gFrameSpeed = speed;
    ShowFile(1, 1, "a.png", 100, 50);
    // A move from (100, 50) to (200, 150) over 60 frames is at (150, 100) after 30 frames.
    Picture(1).Move(200, 150, 1, 255, 0, 60, 100, 100, 0, PictureNoToneBit, 0, 0);
    RunFrames(30 / speed);
    EXPECT_EQ(CurrentX(Picture(1)), 150) << speed;
    EXPECT_EQ(CurrentY(Picture(1)), 100) << speed;
    RunFrames(30 / speed);
    EXPECT_EQ(CurrentX(Picture(1)), 200) << speed;
    // A second move starts where the first stands.
    Picture(1).Move(0, 0, 1, 255, 0, 10, PictureKeepValue, 100, 0, PictureNoToneBit, 0, 1);
    EXPECT_EQ(Picture(1).targetX, 200);  // relative to the start
    gPictures.Clear(true);
  }
}

TEST_F(PictureListTest, ChangingTheAnchorKeepsThePicturePlace) {
  WriteImage("a.png", 64, 32);
  // First shown at (100, 100) with anchor 0, then reshown at (132, 116) with anchor 1, half of 64
  // by 32 further on.
  ShowFile(1, 1, "a.png", 100, 100, 0);
  ShowFile(1, 1, "a.png", 132, 116, 60, 1, 1, 1);
  const Game_Picture& p = Picture(1);
  EXPECT_EQ(p.startX, 132);
  EXPECT_EQ(p.startY, 116);
  EXPECT_EQ(p.startAnchor, 1);
  // Where the start is drawn: its position less its anchor's offset.
  PictureAnchorOffset offset = AnchorOffset(p.startAnchor, p.previousCellWidth, p.previousCellHeight);
  // The anchor offset is (32, 16), so the drawn start stays at (100, 100) and the picture does not
  // jump when the anchor changes.
  EXPECT_EQ(p.startX - offset.x, 100);
  EXPECT_EQ(p.startY - offset.y, 100);
  // A new picture fades in at its target.
  ShowFile(2, 2, "a.png", 10, 20, 60);
  EXPECT_EQ(Picture(2).startX, 10);
  EXPECT_EQ(Picture(2).startOpacity, 0);
}

TEST_F(PictureListTest, DelayedCommandsRunInOrderOnceDue) {
  WriteImage("a.png", 8, 8);
  PictureShowArgs args;
  // With a delay of 3 the show is still pending after 3 frames and takes effect on the 4th.
  args.delay = 3;
  ShowPictures(5, 5, "a.png", args, false);
  EXPECT_EQ(Picture(5).notReady, 1);
  RunFrames(3);
  EXPECT_EQ(Picture(5).notReady, 1);
  RunFrames(1);
  EXPECT_EQ(Picture(5).notReady, 0);
  EXPECT_EQ(Picture(5).fileName, "a.png");
  // A queued erase keeps the record until it has run; time 1 ends in that frame.
  Picture(5).Erase(1, 2, PictureNoToneBit);
  // The erase queued with delay 2 runs on the third frame, where its one frame of time also ends.
  RunFrames(2);
  EXPECT_EQ(gPictures.size(), 1u);
  RunFrames(1);
  EXPECT_EQ(gPictures.size(), 0u);
  // An erased record with a queued show is brought back by it.
  ShowFile(6, 6, "a.png");
  Picture(6).Erase(0, 0, PictureNoToneBit);
  // A show queued on the erased record keeps it in the list, and once due it clears the erased
  // mark.
  Picture(6).Show(1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, PictureNeutralColor, 1, 0, 0, "a.png");
  RunFrames(2);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{6}));
  EXPECT_EQ(Picture(6).erased, 0);
}

TEST_F(PictureListTest, PictureNamesAnswerForStringsFilesAndMissingNumbers) {
  WriteImage("a.png", 8, 8);
  ShowFile(-4, -4, "a.png");
  PictureShowArgs args;
  // The string picture's name stops at the embedded zero, so only hi comes back.
  ShowStringPictures(3, 3, std::string("hi\0there", 8), args);
  ShowPictures(7, 7, "<CIRCLE>FRAME", args, true);
  EXPECT_EQ(GetPictureName(-4), "a.png");
  EXPECT_EQ(GetPictureName(3), "hi");
  EXPECT_EQ(GetPictureName(7), "<CIRCLE>FRAME");
  // <CIRCLE> reads as shape kind 2, and the FRAME suffix clears the filled flag.
  EXPECT_EQ(Picture(7).shapeKind, 2);
  EXPECT_EQ(Picture(7).shapeFilled, 0);
  // Numbers without a record, whether between shown ones or past them, answer the not-found text.
  EXPECT_EQ(GetPictureName(4), "<<NotFound>>");
  EXPECT_EQ(GetPictureName(100), "<<NotFound>>");
}

TEST_F(PictureListTest, ShapeTagsAreRead) {
  // The parameter is -1 for tags without one, 4 and 1 for the two triangles, and the two
  // three-digit gradient values joined into one number.
  const struct {
    const char* tag;
    int32_t kind;
    int32_t parameter;
    int32_t filled;
  } cases[] = {
      {"<SQUARE>", 0, -1, 1},
      {"<LINE>", 1, -1, 1},
      {"<TRI-UP>FRAME", 3, 4, 0},
      {"<TRI-DOWN>", 3, 1, 1},
      {"<GRADX-999-000>", 4, 999000, 1},
      {"<GRADY-911-119>", 5, 911119, 1},
      {"<GRADX- 12-345>", 4, 12345, 1},  // read as the C library reads a number: leading blanks skipped
  };
  PictureShowArgs args;
  int32_t number = 1;
  for (const auto& c : cases) {
    ShowPictures(number, number, c.tag, args, true);
    const Game_Picture& p = Picture(number++);
    EXPECT_EQ(p.shapeKind, c.kind) << c.tag;
    EXPECT_EQ(p.shapeParameter, c.parameter) << c.tag;
    EXPECT_EQ(p.shapeFilled, c.filled) << c.tag;
    EXPECT_EQ(p.erased, 0) << c.tag;
  }
  EXPECT_TRUE(TakeReports().empty());
  // A gradient tag whose second value has only two digits is refused, reported once and leaves the
  // record erased.
  ShowPictures(20, 20, "<GRADX-999-00>", args, true);
  EXPECT_EQ(Picture(20).erased, 1);
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(PictureListTest, CopiesShareImagesAndCarryTheQueue) {
  WriteImage("a.png", 8, 8);
  ShowFile(1, 1, "a.png");
  // This move leaves queued values on the record, which the copy must carry.
  Picture(1).Move(5, 5, 1, 255, 0, 0, 100, 100, 0, PictureNoToneBit, 4, 0);
  Game_Pictures copy = gPictures;
  ASSERT_EQ(copy.size(), 1u);
  // The copy holds its own records but shares the image handle.
  EXPECT_NE(&copy[0], &gPictures[0]);
  EXPECT_EQ(copy[0].image, gPictures[0].image);
  EXPECT_EQ(copy[0].queueValues, gPictures[0].queueValues);
  const int32_t handles = PlatformGetImageHandleCount();
  // Dropping the copy leaves the handle count unchanged, so the shared image stays loaded while
  // the original still uses it.
  copy = Game_Pictures();
  EXPECT_EQ(PlatformGetImageHandleCount(), handles);
}

}  // namespace
