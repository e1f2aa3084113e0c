// Pictures at and past the screen's edges: what the layer draws of them and
// what it keeps in the records (draw box, corners, wrap offsets, text
// origin, drawn opacity) stay what they were before off-screen pictures
// were skipped early. The numbers pinned here were taken from the layer
// that drew every picture through the platform.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "data/game_data/game_basic_data.h"
#include "picture_fixture.h"
#include "platform/render/renderer.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_effects.h"
#include "presentation/picture_kept_cull.h"
#include "presentation/picture_render.h"
#include "presentation/picture_values.h"
#include "presentation/screen_mask.h"
#include "state/shell_values.h"
#include "world/game_map.h"

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

uint64_t Fnv(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

template <typename T>
uint64_t FnvValue(uint64_t h, T value) {
  return Fnv(h, &value, sizeof value);
}

class PictureCullTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    saved_ = {gDataVersion, gPixelScale, gScreenWidth, gScreenHeight, gTileSize, gSoftModeFlag};
    savedMap_ = {gMap.mapData.header.width, gMap.mapData.header.height, gMap.scrollX, gMap.scrollY};
    savedLoops_ = {gMap.loopHorizontal, gMap.loopVertical};
    savedFilter_ = PlatformGetDrawFilter();
    // The scene is shown (its strings measured) as the first mode draws.
    gDataVersion = 10000;
    gPixelScale = 1;
    PlatformSetScreenMode(kWidth, kHeight);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    gScreenWidth = kWidth;
    gScreenHeight = kHeight;
    // A looping map exactly one screen wide and high, scrolled 6 x 5 pixels.
    gTileSize = 16;
    gMap.mapData.header.width = kWidth / 16;
    gMap.mapData.header.height = kHeight / 16;
    gMap.loopHorizontal = 1;
    gMap.loopVertical = 1;
    gMap.scrollX = 24;
    gMap.scrollY = 20;
    WriteImage("pic.png", 32, 32);
    WriteImage("cells.png", 64, 64);
    PixelStore round(24, 24, true, PackPixel(0, 0, 0, 255));
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x)
        if ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 100) round.Row(y)[x] = PackPixel(255, 255, 255, 255);
    folder_.Write("Data/round.png", WritePngFile(round, 6));
  }

  void TearDown() override {
    ResetScreenMask();
    PlatformSetDrawFilter(savedFilter_);
    gDataVersion = saved_[0];
    gPixelScale = saved_[1];
    gScreenWidth = saved_[2];
    gScreenHeight = saved_[3];
    gTileSize = saved_[4];
    gSoftModeFlag = saved_[5];
    gMap.mapData.header.width = savedMap_[0];
    gMap.mapData.header.height = savedMap_[1];
    gMap.scrollX = savedMap_[2];
    gMap.scrollY = savedMap_[3];
    gMap.loopHorizontal = savedLoops_[0];
    gMap.loopVertical = savedLoops_[1];
    PictureTest::TearDown();
  }

  // Pictures of every kind on, across and just past each edge and corner.
  static void ShowScene() {
    int32_t n = 1;
    auto show = [&n](const char* file, int32_t x, int32_t y, int32_t anchor, int32_t angle, int32_t zoomX,
                     int32_t zoomY, int32_t flags = 0) {
      PictureShowArgs a;
      a.x = x;
      a.y = y;
      a.anchor = anchor;
      a.angle = angle;
      a.zoomX = zoomX;
      a.zoomY = zoomY;
      a.flags = flags;
      ShowPictures(n, n, file, a, false);
      return n++;
    };
    // Plain pictures straddling and just missing each edge, mirrored too.
    const int32_t edges[][2] = {{-16, 40},  {-31, 60},  {-33, 80}, {144, 40}, {159, 60}, {161, 80},
                                {40, -16},  {60, -31},  {80, -33}, {40, 104}, {60, 119}, {80, 121},
                                {-20, -42}, {100, -42}, {-41, -9}, {150, -10}};
    for (const auto& e : edges) show("pic.png", e[0], e[1], 0, 0, 100, 100);
    show("pic.png", -10, 20, 0, 0, -100, 100);
    show("pic.png", 170, 20, 4, 0, -150, 100);
    show("pic.png", 20, -8, 0, 0, 100, -100);
    // Cells, one of four.
    for (int32_t k = 0; k < 4; ++k) {
      PictureShowArgs a;
      a.divX = a.divY = 2;
      a.pattern = 1 + k;
      a.x = k % 2 == 0 ? -20 : 148;
      a.y = k < 2 ? -20 : 108;
      ShowPictures(n, n, "cells.png", a, false);
      ++n;
    }
    // Turned pictures about each corner, inside, across and just outside
    // (their turned corners reach further than their unturned box).
    const int32_t cornerX[] = {0, kWidth}, cornerY[] = {0, kHeight};
    const int32_t offsets[] = {-30, -22, -14, 0, 10};
    int32_t angle = 37;
    for (int32_t cx : cornerX)
      for (int32_t cy : cornerY)
        for (int32_t o : offsets) {
          const int32_t dx = cx == 0 ? o : -o, dy = cy == 0 ? o : -o;
          show("pic.png", cx + dx, cy + dy, 1, angle, 100 + o, 100 - o / 2);
          angle = (angle + 413) % 3600;
        }
    // A quarter turn and a half: a corner of each just pokes across an edge
    // by one and by two pixels.
    for (int32_t poke = 1; poke <= 2; ++poke) {
      const int32_t reach = 22 - poke;  // half the diagonal is 22.6
      const int32_t along = 30 + 50 * poke;
      show("pic.png", -reach, along, 1, 450, 100, 100);
      show("pic.png", kWidth + reach, along, 1, 450, 100, 100);
      show("pic.png", along, -reach, 1, 450, 100, 100);
      show("pic.png", along, kHeight + reach, 1, 450, 100, 100);
    }
    show("pic.png", -14, 60, 1, 450, -100, 100);  // turned and mirrored
    show("pic.png", 80, -40, 1, 900, 400, 400);   // small centre far out, large zoom
    show("pic.png", 80, 200, 1, 1350, 100, 400);  // tall, reaching up into the screen
    show("pic.png", -40, -40, 1, 450, 100, 100);  // turned box misses the corner
    show("pic.png", -500, 60, 1, 300, 100, 100);  // far off
    // Scroll-linked pictures wrapping at the map's width and height.
    show("pic.png", -30, 20, 0, 0, 100, 100, PictureScrollLinkFlag);
    show("pic.png", 164, 50, 0, 0, 100, 100, PictureScrollLinkFlag);
    show("pic.png", 30, 124, 1, 600, 100, 100, PictureScrollLinkFlag);
    show("pic.png", -8, -10, 1, 2000, 100, 100, PictureScrollLinkFlag);
    // Effects that move a picture from off the screen onto it.
    const int32_t shifted = show("pic.png", -60, 40, 0, 0, 100, 100);
    ApplyPictureEffect(shifted, shifted, PictureEffectShift, 40, 0, 0, 0);
    const int32_t pivoted = show("pic.png", -40, 90, 1, 700, 100, 100);
    ApplyPictureEffect(pivoted, pivoted, PictureEffectPivot, 30, 10, 0, 0);
    const int32_t zoomed = show("pic.png", 170, 90, 1, 200, 100, 100);
    ApplyPictureEffect(zoomed, zoomed, PictureEffectPointZoom, 80, 60, 150, 0);
    const int32_t grown = show("pic.png", 186, 60, 1, 100, 100, 100);
    ApplyPictureEffect(grown, grown, PictureEffectExtraZoom, 300, 300, 0, 0);
    const int32_t shaken = show("pic.png", -36, 10, 0, 0, 100, 100);
    ApplyPictureEffect(shaken, shaken, PictureEffectShake, 8, 0, 5, 4);
    // Filters on pictures across an edge; one through the mask.
    const int32_t blurred = show("pic.png", 150, 100, 1, 250, 100, 100);
    ApplyPictureEffect(blurred, blurred, PictureEffectBlur, 1, 0, 0, 0);
    const int32_t inverted = show("pic.png", -12, 100, 0, 0, 100, 100);
    ApplyPictureEffect(inverted, inverted, PictureEffectInvert, 0, 0, 0, 0);
    gScreenMask.Load(140, 0, 0, 1, "round.png");
    const int32_t masked = show("pic.png", 150, 8, 1, 450, 100, 100);
    ApplyPictureEffect(masked, masked, PictureEffectMaskOn, 0, 0, 0, 0);
    // A glide from far off onto the screen, half way.
    const int32_t gliding = show("pic.png", -300, -300, 1, 0, 100, 100);
    gPictures.FindExact(gliding)->Move(40, 40, PictureKeepValue, PictureKeepValue, PictureKeepValue, 10,
                                       PictureKeepValue, PictureKeepValue, 900, PictureKeepValue, 0, 0);
    // Four corners, one across the right edge.
    PictureShowArgs quad;
    quad.corners = {150, 10, 190, 20, 140, 50, 185, 60};
    ShowPicturesExtended(n, n, "pic.png", quad);
    ++n;
    // Strings across the edges, one turned, in the layer above: their
    // records (from the measured box) are pinned, not their glyphs' pixels.
    const int32_t textAt[][3] = {{-10, 30, 0}, {150, 70, 0}, {70, -6, 0}, {70, 116, 0}, {-6, 112, 450}};
    int32_t text = 100000;
    for (const auto& t : textAt) {
      PictureShowArgs a;
      a.x = t[0];
      a.y = t[1];
      a.angle = t[2];
      ShowStringPictures(text, text, "Edge", a);
      ++text;
    }
  }

  // The frame of layer 0 and the records both layers leave, as one number.
  static uint64_t DrawAndHash() {
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget();
    DrawPictureLayer(0);
    const PixelStore& frame = *BackBuffer();
    uint64_t h = Fnv(1469598103934665603ull, frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
    DrawPictureLayer(1);
    for (size_t i = 0; i < gPictures.size(); ++i) {
      const Game_Picture& p = gPictures[i];
      for (double v : {p.drawLeft, p.drawTop, p.drawRight, p.drawBottom}) h = FnvValue(h, v);
      for (size_t k = 0; k < 4; ++k) h = FnvValue(FnvValue(h, p.drawCornerX[k]), p.drawCornerY[k]);
      h = FnvValue(FnvValue(h, p.effectOffsetX), p.effectOffsetY);
      h = FnvValue(FnvValue(h, p.textBlock.originX), p.textBlock.originY);
      h = FnvValue(h, p.drawnOpacity);
    }
    return h;
  }

  static size_t LitPixels() {
    size_t lit = 0;
    for (uint32_t p : BackBuffer()->pixels) lit += (p & 0xFFFFFFu) != 0 ? 1 : 0;
    return lit;
  }

 private:
  std::array<int32_t, 6> saved_{};
  std::array<int32_t, 4> savedMap_{};
  std::array<uint8_t, 2> savedLoops_{};
  int32_t savedFilter_ = 0;
};

TEST_F(PictureCullTest, PicturesAtTheEdgesDrawAsBeforeInEveryMode) {
  ShowScene();
  RunFrames(5);
  struct Mode {
    int32_t dataVersion, pixelScale, filter;
    uint64_t hash;
  };
  const Mode modes[] = {
      {10000, 1, 0, 12999297113289422681ull},  // today's turned pictures, nearest
      {10000, 1, 1, 14223736344744673583ull},  // bilinear
      {200, 1, 0, 1842995186989834185ull},     // older game data: one scale, the old pivots
      {10000, 2, 1, 1138005334831805133ull},   // pixels doubled: half the screen in picture units
  };
  for (const Mode& m : modes) {
    gDataVersion = m.dataVersion;
    gPixelScale = m.pixelScale;
    PlatformSetDrawFilter(m.filter);
    const uint64_t h = DrawAndHash();
    EXPECT_GT(LitPixels(), 2000u);
    EXPECT_EQ(h, m.hash) << m.dataVersion << " " << m.pixelScale << " " << m.filter;
    // Drawing again gives the same frame and records.
    EXPECT_EQ(DrawAndHash(), h);
  }
  EXPECT_TRUE(TakeReports().empty());
}

// Random turned pictures around and across the screen's edges, one at a
// time: the layer (which leaves out a turned image that misses the screen
// before its colour and draw) gives the frame that the platform's draw of the
// same state gives with nothing left out, and the drawn opacity all the same.
TEST_F(PictureCullTest, TurnedPicturesLeftOutDrawNothing) {
  std::mt19937 rng(5);
  auto pick = [&rng](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % uint32_t(hi - lo + 1)); };
  std::vector<uint32_t> reference;
  int32_t drawn = 0, missed = 0;
  for (int32_t k = 0; k < 400; ++k) {
    gDataVersion = k % 5 == 0 ? 200 : 10000;
    gPixelScale = k % 7 == 0 ? 2 : 1;
    gPictures.Clear(true);
    PictureShowArgs a;
    a.x = pick(-90, kWidth + 90);
    a.y = pick(-90, kHeight + 90);
    a.anchor = pick(0, 6);
    a.angle = pick(1, 3599);
    a.zoomX = pick(-300, 300);
    a.zoomY = pick(-300, 300);
    const bool cut = k % 3 == 0;
    if (cut) a.divX = a.divY = 2;
    a.pattern = pick(1, cut ? 4 : 1);
    ShowPictures(1, 1, cut ? "<CUT/X3-27/Y5-29>cells.png" : "pic.png", a, false);
    Game_Picture& p = *gPictures.FindExact(1);
    if (k % 4 == 1) ApplyPictureEffect(1, 1, PictureEffectShift, pick(-60, 60), pick(-60, 60), 0, 0);
    if (k % 4 == 2) ApplyPictureEffect(1, 1, PictureEffectPivot, pick(-40, 40), pick(-40, 40), 0, 0);
    RunFrames(1);

    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget();
    p.drawnOpacity = -7;
    DrawPictureLayer(0);
    const std::vector<uint32_t> layer = BackBuffer()->pixels;
    const int32_t opacity = p.drawnOpacity;

    PlatformClearDrawTarget();
    PictureDrawState s;
    ASSERT_TRUE(ComputePictureDrawState(p, s, true)) << k;
    ASSERT_TRUE(s.rotated) << k;
    const int32_t cell = p.cells[static_cast<size_t>(s.pattern - 1)];
    const float scale = static_cast<float>(gPixelScale);
    const float x = float(s.cx) * scale, y = float(s.cy) * scale;
    PlatformSetBlendMode(1, 255);
    if (gDataVersion >= PictureRotationDataVersion) {
      const float zx = static_cast<float>(s.zx * 0.01 * gPixelScale * s.pz / 100);
      const float zy = static_cast<float>(s.zy * 0.01 * gPixelScale * s.pz / 100);
      const float cx = static_cast<float>(p.cellWidth / 2), cy = static_cast<float>(p.cellHeight / 2);
      if (cut) {
        PlatformDrawImageRotatedFast(x, y, cx, cy, zx, zy, float(s.theta),
                                     PlatformImagePart{cell, p.cutX, p.cutY, p.cutWidth, p.cutHeight}, 1);
      } else {
        PlatformDrawImageRotatedFast(x, y, cx, cy, zx, zy, float(s.theta), cell, 1);
      }
    } else {
      const double zT = s.zoomXT != 100.0 ? s.zoomXT : s.zoomYT;
      const double one = s.pz * zT / 100 * 0.01 * gPixelScale;
      if (cut) {
        PlatformDrawImageRotatedF(x, y, one, float(s.theta),
                                  PlatformImagePart{cell, p.cutX, p.cutY, p.cutWidth, p.cutHeight}, 1);
      } else {
        PlatformDrawImageRotatedF(x, y, one, float(s.theta), cell, 1);
      }
    }
    PlatformSetBlendMode(0, 255);
    ASSERT_TRUE(BackBuffer()->pixels == layer) << "picture " << k << " at " << a.x << "," << a.y;
    EXPECT_EQ(opacity, 255) << k;
    (LitPixels() > 0 ? drawn : missed) += 1;
  }
  // Both kinds occur often enough to matter.
  EXPECT_GT(drawn, 60);
  EXPECT_GT(missed, 60);
  EXPECT_TRUE(TakeReports().empty());
}

// What a picture's draw can leave behind, by name: the record's fields that
// placing and drawing write, the platform's draw settings and the pixels of
// the draw target.
std::vector<std::pair<const char*, uint64_t>> Observed(const Game_Picture& p) {
  std::vector<std::pair<const char*, uint64_t>> seen;
  auto put = [&seen](const char* name, auto value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    seen.emplace_back(name, bits);
  };
  put("targetX", p.targetX), put("startX", p.startX), put("targetY", p.targetY), put("startY", p.startY);
  put("zoomX", p.zoomX), put("startZoomX", p.startZoomX), put("zoomY", p.zoomY), put("startZoomY", p.startZoomY);
  put("angle", p.angle), put("startAngle", p.startAngle), put("opacity", p.opacity);
  put("moveFrames", p.moveFrames), put("moveFramesLeft", p.moveFramesLeft);
  for (size_t i = 0; i < 4; ++i) {
    put("startCornerX", p.startCornerX[i]), put("startCornerY", p.startCornerY[i]);
    put("drawCornerX", p.drawCornerX[i]), put("drawCornerY", p.drawCornerY[i]);
  }
  put("drawLeft", p.drawLeft), put("drawTop", p.drawTop), put("drawRight", p.drawRight);
  put("drawBottom", p.drawBottom);
  put("effectOffsetX", p.effectOffsetX), put("effectOffsetY", p.effectOffsetY);
  put("textOriginX", p.textBlock.originX), put("textOriginY", p.textBlock.originY);
  put("drawnOpacity", p.drawnOpacity);
  const RendererState& r = Renderer();
  put("blendMode", r.blendMode), put("blendParam", r.blendParam), put("brightR", r.brightR);
  put("brightG", r.brightG), put("brightB", r.brightB), put("filter", r.filter), put("mask", r.maskEnabled);
  put("target", r.target);
  const PixelStore& frame = r.target == kPlatformBackBuffer ? *BackBuffer() : *FindImage(r.target)->view.store;
  put("pixels", Fnv(1469598103934665603ull, frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t)));
  return seen;
}

// Random pictures of every kind (images, cells, cut cells, text, corners,
// turned, scaled, anchored, scroll-linked and wrapping, moving, fading out,
// with each effect) near, across and far past the edges, in every mode, on
// the screen and on a smaller image target: each is drawn as the layer draws
// it (with the early cull) and through the full state and draw alone, from
// the same record and the same non-default draw settings; the pixels, the
// record and the settings after are the same. Both outcomes occur often.
TEST_F(PictureCullTest, TheEarlyCullLeavesWhatTheFullDrawLeaves) {
  std::mt19937 rng(11);
  auto pick = [&rng](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % uint32_t(hi - lo + 1)); };
  const int32_t smallTarget = PlatformMakeDrawTarget(100, 70, 1);
  const int32_t effects[] = {PictureEffectShift,      PictureEffectShake,        PictureEffectPointZoom,
                             PictureEffectZoomPulse,  PictureEffectPivot,        PictureEffectExtraZoom,
                             PictureEffectExtraAngle, PictureEffectExtraOpacity, PictureEffectAnimLoop,
                             PictureEffectFlash,      PictureEffectMaskOn,       PictureEffectMaskOff};
  int32_t culled = 0, turnedCulled = 0, movingCulled = 0, drawn = 0;
  for (int32_t k = 0; k < 3000; ++k) {
    if (k == 1500) gScreenMask.Load(20, 10, 0, 1, "round.png");
    gDataVersion = pick(0, 4) == 0 ? 200 : 10000;
    gPixelScale = pick(0, 5) == 0 ? 2 : 1;
    gSoftModeFlag = pick(0, 5) == 0 ? 1 : 0;
    const int32_t target = pick(0, 6) == 0 ? smallTarget : kPlatformBackBuffer;
    gPictures.Clear(true);
    PictureShowArgs a;
    const int32_t reach = pick(0, 3) == 0 ? 3000 : 140;
    a.x = pick(-reach, kWidth + reach);
    a.y = pick(-reach, kHeight + reach);
    a.anchor = pick(0, 7);
    a.zoomX = pick(0, 2) == 0 ? 100 : pick(-300, 300);
    a.zoomY = pick(0, 2) == 0 ? a.zoomX : pick(-300, 300);
    const int32_t turn = pick(0, 3);
    a.angle = turn == 0 ? 0 : turn == 1 ? 3600 * pick(-2, 2) : pick(-3599, 3599);
    a.opacity = pick(0, 11) == 0 ? 0 : pick(1, 255);
    const int32_t kind = pick(0, 9);
    switch (kind) {
      case 0:
        a.divX = a.divY = 2;
        a.pattern = pick(0, 5);
        ShowPictures(1, 1, "cells.png", a, false);
        break;
      case 1:
        a.divX = a.divY = 2;
        a.pattern = pick(1, 4);
        ShowPictures(1, 1, "<CUT/X3-27/Y5-29>cells.png", a, false);
        break;
      case 2: ShowStringPictures(1, 1, "Edge", a); break;
      case 3:
        for (size_t i = 0; i < 8; ++i) a.corners[i] = a.corners[i] + (i % 2 == 0 ? a.x : a.y) + pick(-40, 40);
        ShowPicturesExtended(1, 1, "pic.png", a);
        break;
      case 4:
        a.flags = PictureScrollLinkFlag;
        ShowPictures(1, 1, "pic.png", a, false);
        break;
      default: ShowPictures(1, 1, "pic.png", a, false); break;
    }
    Game_Picture* shown = gPictures.FindExact(1);
    ASSERT_NE(shown, nullptr) << k;
    if (pick(0, 2) == 0) {
      const int32_t effect = effects[pick(0, 11)];
      ApplyPictureEffect(1, 1, effect, pick(-60, 60), pick(-60, 60), pick(0, 150), pick(0, 12));
    }
    const int32_t motion = pick(0, 4);
    if (motion == 1) {
      shown->Move(pick(-reach, kWidth + reach), pick(-reach, kHeight + reach), PictureKeepValue, pick(0, 255),
                  PictureKeepValue, 12, pick(-200, 200), PictureKeepValue, pick(0, 3) == 0 ? 0 : pick(0, 900),
                  PictureKeepValue, 0, 0);
    } else if (motion == 2) {
      shown->Erase(12, 0, PictureNoToneBit);
    }
    RunFrames(pick(0, 8));
    const Game_Picture* live = gPictures.FindExact(1);
    if (live == nullptr) continue;

    auto settings = [&] {
      PlatformSetDrawTarget(target);
      PlatformClearDrawTarget();
      PlatformSetBlendMode(3, 77);
      PlatformSetDrawBrightness(10, 20, 30);
      PlatformSetMaskEnabled(k % 2);
    };
    Game_Picture probe = *live, early = *live, full = *live;
    const bool cut = CullPictureEarly(probe);
    settings();
    const auto blank = Observed(probe);
    early.Render(1);
    const auto byLayer = Observed(early);
    settings();
    PictureDrawState s;
    if (ComputePictureDrawState(full, s, true)) DrawPictureState(full, s);
    const auto byFullDraw = Observed(full);
    ASSERT_EQ(byLayer.size(), byFullDraw.size());
    for (size_t i = 0; i < byLayer.size(); ++i)
      ASSERT_EQ(byLayer[i].second, byFullDraw[i].second)
          << byLayer[i].first << " differs, picture " << k << " kind " << kind << " at " << a.x << "," << a.y
          << " anchor " << a.anchor << " angle " << a.angle << " zoom " << a.zoomX << "," << a.zoomY
          << (cut ? " (culled early)" : "");
    if (cut) {
      ++culled;
      turnedCulled += s.rotated ? 1 : 0;
      movingCulled += live->moveFramesLeft > 0 ? 1 : 0;
    }
    drawn += byLayer.back().second != blank.back().second ? 1 : 0;
  }
  EXPECT_GT(culled, 800);
  EXPECT_GT(turnedCulled, 300);
  EXPECT_GT(movingCulled, 250);
  EXPECT_GT(drawn, 400);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformDeleteHandle(smallTarget);
}

// A picture standing still keeps what its early cull found, with the inputs
// it was found from. Each case shows a still picture that the cull leaves
// out (just past an edge, unseen, or on a target it misses), draws it from a
// new finding and then from the kept one, and changes one input: the
// change shows in what the full draw leaves, and the layer's draw leaves
// the same, then and on the draw after.
TEST_F(PictureCullTest, AKeptCullFollowsEachOfItsInputs) {
  const int32_t smallTarget = PlatformMakeDrawTarget(100, 70, 1);
  const std::vector<uint8_t> png32 = WritePngFile(MakeTestPicture(32, 32, true), 6);
  const std::vector<uint8_t> png64 = WritePngFile(MakeTestPicture(64, 64, true), 6);
  // Images of the test's own, for the cases that swap or reload a cell.
  auto image = [](const std::vector<uint8_t>& png) {
    const int32_t handle = PlatformMakeImage(4, 4, 1);
    EXPECT_EQ(PlatformReloadImageFromMemory(png.data(), static_cast<int64_t>(png.size()), handle), 0);
    return handle;
  };
  std::vector<int32_t> ownImages;
  int32_t target = kPlatformBackBuffer;
  auto show = [](const char* file, int32_t x, int32_t y, int32_t anchor = 0, int32_t angle = 0, int32_t zoomX = 100,
                 int32_t zoomY = 100, int32_t divisions = 1, int32_t pattern = 1) -> Game_Picture& {
    PictureShowArgs a;
    a.x = x;
    a.y = y;
    a.anchor = anchor;
    a.angle = angle;
    a.zoomX = zoomX;
    a.zoomY = zoomY;
    a.divX = a.divY = divisions;
    a.pattern = pattern;
    ShowPictures(1, 1, file, a, false);
    return *gPictures.FindExact(1);
  };
  // Just past the right edge (the screen is 160 x 120).
  auto pastRight = [&] { show("pic.png", 161, 40); };
  // Turned a quarter and a half about its centre, its corner 12 pixels
  // past the right edge.
  auto turnedPastRight = [&] { show("pic.png", 160 + 23 + 12, 60, 1, 450); };
  // The same with an image of the test's own.
  auto turnedOwnImage = [&] {
    Game_Picture& p = show("pic.png", 160 + 23 + 12, 60, 1, 450);
    ownImages.push_back(image(png32));
    p.cells[0] = ownImages.back();
  };
  const double inf = std::numeric_limits<double>::infinity();

  struct Case {
    const char* input;
    std::function<void()> setUp;
    std::function<void(Game_Picture&)> change;
  };
  const std::vector<Case> cases = {
      {"place x", pastRight, [](Game_Picture& p) { p.targetX = 150; }},
      {"place y", [&] { show("pic.png", 40, 121); }, [](Game_Picture& p) { p.targetY = 110; }},
      {"zoom x", pastRight, [](Game_Picture& p) { p.zoomX = -100; }},
      {"zoom y", [&] { show("pic.png", 40, 121); }, [](Game_Picture& p) { p.zoomY = -100; }},
      {"start zoom", [&] { show("pic.png", -40, 40); }, [inf](Game_Picture& p) { p.startZoomX = inf; }},
      {"turned start place", turnedPastRight, [inf](Game_Picture& p) { p.startY = inf; }},
      {"anchor", pastRight, [](Game_Picture& p) { p.anchor = 4; }},
      {"angle", [&] { show("pic.png", 180, 60, 1); }, [](Game_Picture& p) { p.angle = p.startAngle = 450; }},
      {"start angle", [&] { show("pic.png", 180, 60, 1); }, [](Game_Picture& p) { p.startAngle = 450; }},
      {"turned angle", turnedPastRight, [](Game_Picture& p) { p.angle = p.startAngle = 0; }},
      {"cell width", pastRight, [](Game_Picture& p) { p.cellWidth = 64; }},
      {"cell height", pastRight, [](Game_Picture& p) { p.cellHeight = 64; }},
      {"turned cell size", turnedPastRight, [](Game_Picture& p) { p.cellWidth = p.cellHeight = 96; }},
      {"move frames left", pastRight,
       [](Game_Picture& p) {
         p.startX = 100;
         p.moveFrames = 10;
         p.moveFramesLeft = 5;
       }},
      {"move frames", [&] { show("pic.png", 161, 40).moveFrames = 7; }, [](Game_Picture& p) { p.moveFrames = 0; }},
      {"fading out", turnedPastRight, [](Game_Picture& p) { p.fadingOut = 1; }},
      {"opacity", [&] { show("pic.png", 40, 40).opacity = 0; }, [](Game_Picture& p) { p.opacity = 255; }},
      {"turned opacity", turnedPastRight, [](Game_Picture& p) { p.opacity = 100; }},
      {"pattern", [&] { show("cells.png", 40, 40, 0, 0, 100, 100, 2, 0); }, [](Game_Picture& p) { p.pattern = 2; }},
      {"animated pattern", [&] { show("cells.png", 40, 40, 0, 0, 100, 100, 2, 0); },
       [](Game_Picture& p) {
         p.animStepFrames = 4;
         p.animPattern = 3;
       }},
      {"cell count", [&] { show("pic.png", 40, 40).cells.clear(); },
       [&](Game_Picture& p) { p.cells.push_back(image(png32)), ownImages.push_back(p.cells.back()); }},
      // The larger image is made first: making one moves no change count.
      {"cell image",
       [&] {
         ownImages.push_back(image(png64));
         turnedOwnImage();
       },
       [&](Game_Picture& p) { p.cells[0] = ownImages[ownImages.size() - 2]; }},
      {"image reloaded", turnedOwnImage,
       [&](Game_Picture& p) {
         EXPECT_EQ(PlatformReloadImageFromMemory(png64.data(), static_cast<int64_t>(png64.size()), p.cells[0]), 0);
       }},
      {"cut part", [&] { show("<CUT/X12-20/Y12-20>cells.png", 160 + 12 + 30, 60, 1, 450, 300, 300, 2); },
       [](Game_Picture& p) { p.cutEnabled = 0; }},
      {"shift", pastRight, [](Game_Picture& p) { p.shiftX = -10; }},
      {"shift y", [&] { show("pic.png", 40, 121); }, [](Game_Picture& p) { p.shiftY = -10; }},
      {"shift running", pastRight,
       [](Game_Picture& p) {
         p.startShiftX = -40;
         p.shiftDuration = 10;
         p.shiftFramesLeft = 5;
       }},
      {"shake", pastRight,
       [](Game_Picture& p) {
         p.shakeX = -20;
         p.shakePeriod = 2;
         p.shakeCounter = 2;
         p.shakeSwingsLeft = 3;
       }},
      {"point zoom", pastRight, [](Game_Picture& p) { p.pointZoomPercent = 50; }},
      {"zoom pulse", pastRight,
       [](Game_Picture& p) {
         p.zoomPulseX = -150;
         p.zoomPulsePeriod = 10;
         p.zoomPulseCounter = 10;
       }},
      {"extra zoom", pastRight,
       [](Game_Picture& p) {
         p.extraZoomX = -100;
         p.extraZoomActive = 1;
       }},
      {"pivot", pastRight,
       [](Game_Picture& p) {
         p.pivotX = -30;
         p.pivotActive = 1;
       }},
      {"extra angle", [&] { show("pic.png", 180, 60, 1); },
       [](Game_Picture& p) {
         p.extraAngle = 450;
         p.extraAngleOpacityActive = 1;
       }},
      {"corners", pastRight,
       [](Game_Picture& p) {
         p.cornerX = p.startCornerX = {10, 40, 10, 40};
         p.cornerY = p.startCornerY = {10, 10, 40, 40};
         p.cornerMode = 1;
       }},
      {"scroll link", pastRight, [](Game_Picture& p) { p.scrollLinked = 1; }},
      {"shape", pastRight, [](Game_Picture& p) { p.isShapePicture = 1; }},
      {"screen width", [&] { gScreenWidth = 140, show("pic.png", 150, 40); },
       [](Game_Picture&) { gScreenWidth = 160; }},
      {"screen height", [&] { gScreenHeight = 100, show("pic.png", 40, 110); },
       [](Game_Picture&) { gScreenHeight = 120; }},
      {"pixel scale", [&] { gPixelScale = 2, show("pic.png", 81, 20); }, [](Game_Picture&) { gPixelScale = 1; }},
      {"soft mode",
       [&] {
         Game_Picture& p = show("pic.png", 30500, 60, 1, 450);
         p.zoomX = p.startZoomX = p.zoomY = p.startZoomY = 130000;
       },
       [](Game_Picture&) { gSoftModeFlag = 1; }},
      {"data version", [&] { show("pic.png", 225, 60, 1, 450, 100, 300); }, [](Game_Picture&) { gDataVersion = 200; }},
      {"draw target", [&] { target = smallTarget, show("pic.png", 100 + 23 + 12, 35, 1, 450); },
       [&](Game_Picture&) { target = kPlatformBackBuffer; }},
  };

  // What drawing the record leaves, from the layer's draw or the full one.
  auto draw = [&](Game_Picture& p, bool byLayer) {
    PlatformSetDrawTarget(target);
    PlatformClearDrawTarget();
    PlatformSetBlendMode(3, 77);
    PlatformSetDrawBrightness(10, 20, 30);
    p.drawnOpacity = -7;
    if (byLayer) {
      p.Render(1);
    } else {
      PictureDrawState s;
      if (ComputePictureDrawState(p, s, true)) DrawPictureState(p, s);
    }
    return Observed(p);
  };
  auto differs = [](const auto& a, const auto& b) -> std::string {
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].second != b[i].second) return a[i].first;
    return "";
  };
  for (const Case& c : cases) {
    gPictures.Clear(true);
    gDataVersion = 10000;
    gPixelScale = 1;
    gSoftModeFlag = 0;
    gScreenWidth = kWidth;
    gScreenHeight = kHeight;
    target = kPlatformBackBuffer;
    c.setUp();
    Game_Picture& p = *gPictures.FindExact(1);
    PlatformSetDrawTarget(target);
    Game_Picture probe = p;
    ASSERT_TRUE(CullPictureEarly(probe)) << c.input << ": the cull does not leave the picture out";
    draw(p, true);
    Game_Picture full = p;
    const auto before = draw(full, false);
    ASSERT_EQ(differs(draw(p, true), before), "") << c.input << ", unchanged";

    c.change(p);
    full = p;
    const auto after = draw(full, false);
    EXPECT_NE(differs(after, before), "") << c.input << ": the change does not show";
    EXPECT_EQ(differs(draw(p, true), after), "") << c.input << ", changed";
    full = p;
    EXPECT_EQ(differs(draw(p, true), draw(full, false)), "") << c.input << ", drawn again";
  }
  PlatformSetDrawTarget(kPlatformBackBuffer);
  gPictures.Clear(true);
  for (int32_t handle : ownImages) PlatformDeleteHandle(handle);
  PlatformDeleteHandle(smallTarget);
  EXPECT_TRUE(TakeReports().empty());
}

// A layer pass takes the game settings as they are at its start. A setting
// changed after one layer's pass shows in the next layer's pass of the same
// frame: a picture of the upper layer, left out from its kept finding on the
// frame before, is drawn as the full draw draws it with the new setting.
TEST_F(PictureCullTest, ASettingChangedBetweenLayerPassesShowsInTheNextPass) {
  constexpr int32_t kUpper = 100000;
  auto show = [](int32_t number, int32_t x, int32_t y, int32_t anchor = 0, int32_t angle = 0, int32_t zoomY = 100) {
    PictureShowArgs a;
    a.x = x;
    a.y = y;
    a.anchor = anchor;
    a.angle = angle;
    a.zoomY = zoomY;
    ShowPictures(number, number, "pic.png", a, false);
    return gPictures.FindExact(number);
  };
  struct Case {
    const char* setting;
    std::function<void()> setUp;  // sets the setting and shows the upper picture
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"screen width", [&] { gScreenWidth = 140, show(kUpper, 150, 40); }, [] { gScreenWidth = 160; }},
      {"screen height", [&] { gScreenHeight = 100, show(kUpper, 40, 110); }, [] { gScreenHeight = 120; }},
      {"pixel scale", [&] { gPixelScale = 2, show(kUpper, 81, 20); }, [] { gPixelScale = 1; }},
      {"soft mode",
       [&] {
         Game_Picture* p = show(kUpper, 30500, 60, 1, 450);
         p->zoomX = p->startZoomX = p->zoomY = p->startZoomY = 130000;
       },
       [] { gSoftModeFlag = 1; }},
      {"data version", [&] { show(kUpper, 225, 60, 1, 450, 300); }, [] { gDataVersion = 200; }},
  };
  for (const Case& c : cases) {
    gPictures.Clear(true);
    gDataVersion = 10000;
    gPixelScale = 1;
    gSoftModeFlag = 0;
    gScreenWidth = kWidth;
    gScreenHeight = kHeight;
    c.setUp();
    show(1, -100, 40);  // the lower layer's picture, left out too
    Game_Picture& upper = *gPictures.FindExact(kUpper);
    Game_Picture probe = upper;
    ASSERT_TRUE(CullPictureEarly(probe)) << c.setting << ": the cull does not leave the picture out";
    const std::array<int32_t, 5> setUp = {gDataVersion, gPixelScale, gSoftModeFlag, gScreenWidth, gScreenHeight};
    // The upper picture drawn by its layer's pass, or alone, against the
    // full draw of the same record.
    auto drawsAsInFull = [&](bool byPass) {
      Game_Picture full = upper;
      PlatformSetDrawTarget(kPlatformBackBuffer);
      PlatformClearDrawTarget();
      upper.drawnOpacity = full.drawnOpacity = -7;
      if (byPass) {
        DrawPictureLayer(1);
      } else {
        upper.Render(1);
      }
      const auto drawn = Observed(upper);
      PlatformClearDrawTarget();
      PictureDrawState s;
      if (ComputePictureDrawState(full, s, true)) DrawPictureState(full, s);
      const auto byFullDraw = Observed(full);
      ASSERT_EQ(drawn.size(), byFullDraw.size());
      for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].second, byFullDraw[i].second)
            << c.setting << (byPass ? " (pass): " : " (alone): ") << drawn[i].first << " differs";
      // The change shows: the full draw lights pixels now.
      EXPECT_GT(LitPixels(), 0u) << c.setting;
    };
    PlatformSetDrawTarget(kPlatformBackBuffer);
    // The frame before: both layers keep their findings.
    DrawPictureLayer(0);
    DrawPictureLayer(1);
    // This frame: the setting changes after the lower layer's pass.
    DrawPictureLayer(0);
    c.change();
    drawsAsInFull(true);
    // Once the passes are over, a picture drawn alone reads the settings
    // itself: the setting as set up, a frame that keeps the findings, and
    // the change again.
    gDataVersion = static_cast<int16_t>(setUp[0]);
    gPixelScale = setUp[1];
    gSoftModeFlag = setUp[2];
    gScreenWidth = setUp[3];
    gScreenHeight = setUp[4];
    DrawPictureLayer(0);
    DrawPictureLayer(1);
    c.change();
    drawsAsInFull(false);
  }
  gPictures.Clear(true);
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
