// The drawing state of pictures and their parameters, against numbers
// worked out by hand.
#include "presentation/picture_render.h"

#include <limits>

#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "picture_fixture.h"
#include "platform/golden_compare.h"
#include "platform/render/renderer.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_effects.h"
#include "presentation/picture_parameters.h"
#include "presentation/picture_values.h"
#include "world/game_map.h"

namespace {

class PictureRenderTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    savedVersion_ = gDataVersion;
    savedScale_ = gPixelScale;
    savedWidth_ = gScreenWidth;
    savedHeight_ = gScreenHeight;
    gDataVersion = 10000;
    gPixelScale = 1;
    gScreenWidth = 640;
    gScreenHeight = 480;
  }
  void TearDown() override {
    gDataVersion = savedVersion_;
    gPixelScale = savedScale_;
    gScreenWidth = savedWidth_;
    gScreenHeight = savedHeight_;
    PictureTest::TearDown();
  }

  // A record ready to draw: an image of one w x h cell at (x, y).
  static Game_Picture Image(int32_t w, int32_t h, double x, double y, int16_t anchor) {
    Game_Picture p;
    p.number = 1;
    p.notReady = 0;
    p.cells = {7};
    p.pattern = 1;
    p.opacity = p.startOpacity = 255;
    p.cellWidth = p.previousCellWidth = w;
    p.cellHeight = p.previousCellHeight = h;
    p.targetX = p.startX = x;
    p.targetY = p.startY = y;
    p.anchor = p.startAnchor = anchor;
    return p;
  }

  static PictureDrawState State(Game_Picture& p) {
    PictureDrawState s;
    ComputePictureDrawState(p, s, false);
    return s;
  }

 private:
  int16_t savedVersion_ = 10000;
  int32_t savedScale_ = 1, savedWidth_ = 640, savedHeight_ = 480;
};

// Every picture value passes through this conversion: truncation toward
// zero, and INT32_MIN for whatever does not fit (NaN and infinities too).
TEST(PictureValuesTest, TruncationTowardZeroGivesTheMinimumForWhatDoesNotFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {2.9, 2},
      {-2.9, -2},
      {0.99999, 0},
      {-0.99999, 0},
      {2147483647.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MIN},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483647.5, -2147483647},
      {-2147483649.0, INT32_MIN},
      {1e300, INT32_MIN},
      {-1e300, INT32_MIN},
      {inf, INT32_MIN},
      {-inf, INT32_MIN},
      {nan, INT32_MIN},
      {-nan, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.value), c.expected) << c.value;
}

TEST_F(PictureRenderTest, AnchorsPlaceTheRectangle) {
  // Anchor 4 (bottom right), 64 x 32 at zoom 200, at (300, 200).
  Game_Picture p = Image(64, 32, 300, 200, 4);
  p.zoomX = p.startZoomX = p.zoomY = p.startZoomY = 200;
  p.Render(0);
  EXPECT_EQ(p.drawLeft, 172);
  EXPECT_EQ(p.drawTop, 136);
  EXPECT_EQ(p.drawRight, 300);
  EXPECT_EQ(p.drawBottom, 200);
  // A move from x 0 to 100 over 10 frames sits at 10 with 9 frames left.
  Game_Picture m = Image(8, 8, 100, 0, 0);
  m.startX = 0;
  m.moveFrames = 10;
  m.moveFramesLeft = 9;
  m.Render(0);
  EXPECT_EQ(m.drawLeft, 10);
  // A duration of 0 reads as 1.
  m.moveFrames = 0;
  m.moveFramesLeft = 0;
  m.Render(0);
  EXPECT_EQ(m.drawLeft, 100);
  EXPECT_EQ(m.moveFrames, 1);
}

TEST_F(PictureRenderTest, StringPictureOriginsTurnAboutTheBoxCentre) {
  struct Case {
    int16_t anchor;
    double zoomX, zoomY;
    int32_t angle;
    float originX, originY;
  };
  const Case cases[] = {{1, 100, 100, 0, 120, 180}, {0, 150, 50, 900, 330, 90}};
  gPixelScale = 2;
  for (const Case& c : cases) {
    Game_Picture p = Image(80, 20, 100, 100, c.anchor);
    p.isStringPicture = 1;
    p.cells.clear();
    p.zoomX = p.startZoomX = c.zoomX;
    p.zoomY = p.startZoomY = c.zoomY;
    p.angle = p.startAngle = c.angle;
    p.Render(0);
    EXPECT_NEAR(p.textBlock.originX, c.originX, 1e-3) << c.anchor;
    EXPECT_NEAR(p.textBlock.originY, c.originY, 1e-3) << c.anchor;
  }
}

TEST_F(PictureRenderTest, PicturesScrollingWithALoopingMapWrapByTheMapWidth) {
  const int32_t savedTile = gTileSize;
  const int32_t savedWidth = gMap.mapData.header.width;
  const uint8_t savedLoop = gMap.loopHorizontal;
  const int32_t savedScroll = gMap.scrollX;
  gTileSize = 32;
  gMap.mapData.header.width = 20;
  gMap.loopHorizontal = 1;
  gMap.scrollX = 40;  // 10 pixels: the left edge at -10
  Game_Picture p = Image(8, 8, 0, 0, 0);
  p.scrollLinked = 1;
  p.Render(0);
  EXPECT_EQ(p.drawLeft, 630);
  EXPECT_EQ(p.effectOffsetX, 640);
  EXPECT_EQ(GetPictureParameter(p, 0), 630);  // x - scroll + the wrap
  gTileSize = savedTile;
  gMap.mapData.header.width = savedWidth;
  gMap.loopHorizontal = savedLoop;
  gMap.scrollX = savedScroll;
}

TEST_F(PictureRenderTest, OlderGameDataTurnsTopAndBottomCentreAnchorsAboutTheOldPoints) {
  struct Case {
    int16_t anchor;
    int16_t version;
    int32_t cx, cy;
  };
  const Case cases[] = {{5, 230, 100, 110}, {5, 229, 140, 100}, {6, 230, 100, 90},
                        {6, 229, 140, 80},  {1, 229, 100, 100}, {4, 229, 60, 90}};
  for (const Case& c : cases) {
    gDataVersion = c.version;
    Game_Picture p = Image(80, 20, 100, 100, c.anchor);
    p.angle = p.startAngle = 900;
    PictureDrawState s = State(p);
    EXPECT_TRUE(s.rotated);
    EXPECT_EQ(s.cx, c.cx) << c.anchor << " " << c.version;
    EXPECT_EQ(s.cy, c.cy) << c.anchor << " " << c.version;
  }
  // One full turn with equal angles draws unrotated; a turn that ended keeps rotating.
  Game_Picture p = Image(8, 8, 0, 0, 0);
  p.angle = p.startAngle = 3600;
  EXPECT_FALSE(State(p).rotated);
  p.startAngle = 0;
  EXPECT_TRUE(State(p).rotated);
}

TEST_F(PictureRenderTest, EffectColoursAtKnownFrames) {
  Game_Picture p = Image(8, 8, 0, 0, 0);
  int32_t r = 0, g = 0, b = 0;
  // Flash of red 200 over 10 frames: 509 at full (2.55 falls short), 254 at half.
  p.ApplyEffect(PictureEffectFlash, 200, 0, 0, 10);
  PictureEffectColour(p, &r, &g, &b);
  EXPECT_EQ(r, 509);
  EXPECT_EQ(g, 0);
  p.flashFramesLeft = 5;
  PictureEffectColour(p, &r, &g, &b);
  EXPECT_EQ(r, 254);
  p.flashFramesLeft = 0;
  // A pulse peaks at half time at half the flash's scale.
  p.ApplyEffect(PictureEffectPulse, 200, 0, 0, 10);
  p.pulseFramesLeft = 5;
  PictureEffectColour(p, &r, &g, &b);
  EXPECT_EQ(r, 254);
  p.pulseFramesLeft = 10;
  PictureEffectColour(p, &r, &g, &b);
  EXPECT_EQ(r, 0);
  // A pulse of one frame has no half period and adds nothing.
  p.ApplyEffect(PictureEffectPulse, 200, 0, 0, 1);
  PictureEffectColour(p, &r, &g, &b);
  EXPECT_EQ(r, 0);
  // A tone of -100 red: level 50, offset -254 (2.55 falls short again); a
  // tone without time is there at once.
  p.ApplyEffect(PictureEffectTone, -100, 0, 0, 0);
  PictureEffectColour(p, &r, &g, &b);
  EXPECT_EQ(r, -254);
  EXPECT_EQ(p.toneFramesLeft, 0);
}

TEST_F(PictureRenderTest, ShakeShiftAndPointZoomMoveTheRectangle) {
  Game_Picture p = Image(10, 10, 100, 100, 0);
  p.ApplyEffect(PictureEffectShift, 5, -3, 0, 0);
  p.Render(0);
  EXPECT_EQ(p.drawLeft, 105);
  EXPECT_EQ(p.drawTop, 97);
  p.ApplyEffect(PictureEffectShift, 0, 0, 0, 0);
  // Shake 8 pixels, 3 swings of 10 frames: at counter 10 (the peak), +8.
  p.ApplyEffect(PictureEffectShake, 8, 0, 3, 10);
  p.shakeCounter = 10;
  p.Render(0);
  EXPECT_EQ(p.drawLeft, 108);
  p.shakeSwingsLeft = 2;
  p.Render(0);
  EXPECT_EQ(p.drawLeft, 92);
  p.shakeSwingsLeft = 0;
  // Point zoom 200 % about (0, 0) doubles every coordinate.
  p.ApplyEffect(PictureEffectPointZoom, 0, 0, 200, 0);
  p.Render(0);
  EXPECT_EQ(p.drawLeft, 200);
  EXPECT_EQ(p.drawRight, 220);
}

TEST_F(PictureRenderTest, ParametersReadTheCurrentValues) {
  Game_Picture p = Image(32, 16, 100, 50, 0);
  p.zoomX = p.startZoomX = 100.0;
  p.zoomY = p.startZoomY = 150.0;
  EXPECT_EQ(GetPictureParameter(p, 7), 150);  // x zoom exactly 100: the y zoom
  p.zoomX = p.startZoomX = 100.5;
  EXPECT_EQ(GetPictureParameter(p, 7), 100);
  EXPECT_EQ(GetPictureParameter(p, 2), 32);
  EXPECT_EQ(GetPictureParameter(p, 23), -1);
  EXPECT_EQ(GetPictureParameter(p, 10), -1);
  EXPECT_EQ(GetPictureParameter(p, 13), -1);
  // No movie: the platform knows no frames.
  EXPECT_EQ(GetPictureParameter(p, 22), 0);
  // A free-transform picture's x: the running sum truncated at each corner.
  Game_Picture c = Image(8, 8, 0, 0, 0);
  c.cornerMode = 1;
  c.cornerX = c.startCornerX = {1.99, 1.99, 1.99, 2.05};
  EXPECT_EQ(GetPictureParameter(c, 0), 1);
  // Fading out: shown while frames are left.
  p.fadingOut = 1;
  p.moveFramesLeft = 1;
  EXPECT_EQ(GetPictureParameter(p, 9), 1);
  p.moveFramesLeft = 0;
  EXPECT_EQ(GetPictureParameter(p, 9), 0);
}

TEST_F(PictureRenderTest, MouseOverTestsTheDrawnBoxBoundsIncluded) {
  const int32_t savedX = gInput.mouseX, savedY = gInput.mouseY;
  Game_Picture p = Image(20, 10, 100, 100, 0);
  gInput.mouseX = 120;
  gInput.mouseY = 110;
  EXPECT_EQ(GetPictureParameter(p, 8), 1);
  gInput.mouseX = 121;
  EXPECT_EQ(GetPictureParameter(p, 8), 0);
  // Turned by 90 degrees about its centre (110, 105): 5 wide, 10 high.
  p.angle = p.startAngle = 900;
  gInput.mouseX = 110;
  gInput.mouseY = 113;
  EXPECT_EQ(GetPictureParameter(p, 8), 1);
  gInput.mouseX = 118;
  gInput.mouseY = 105;
  EXPECT_EQ(GetPictureParameter(p, 8), 0);
  gInput.mouseX = savedX;
  gInput.mouseY = savedY;
}

}  // namespace
