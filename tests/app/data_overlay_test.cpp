// The data overlay of test play: drawn while F8 is held, over the screen,
// with the picture and image counts, the running common events and the
// loaded picture files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_scene.h"
#include "app/program_globals.h"
#include "app/title_bar.h"
#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "presentation/game_pictures.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_image_cache.h"
#include "sound/sound_manager.h"
#include "state/run_state.h"
#include "support/sound_game.h"
#include "world/common_event_runner.h"
#include "world/game_map.h"

namespace {

class DataOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = gMessageLanguage.load();
    gMessageLanguage = 0;
    PlatformHeadlessResetDevices();
    // No images or sprites left by earlier tests: the overlay counts them.
    ReleaseGraphicCache();
    PlatformDeleteAllImages(0);
    PlatformSetScreenMode(640, 480);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformClearDrawTarget(nullptr);
    PlatformDrawBox(0, 0, 640, 480, PlatformGetColorCode(90, 160, 90), 1);
    ResetTitleBar();
    savedMap_ = gMap;
    savedImages_ = std::move(gPictureImages);
    gPictureImages.clear();
    gPictures.Clear(false);
    gInput = InputState();
    gTestPlay = 1;
  }
  void TearDown() override {
    gPictures.Clear(false);
    gPictureImages = std::move(savedImages_);
    gMap = savedMap_;
    gInput = InputState();
    gTestPlay = 0;
    gTitleInfoMode = -10;
    ResetTitleBar();
    gMessageLanguage = language_;
    // The drawing defaults as a fresh program has them.
    PlatformSetDefaultFont("MS Gothic");
    PlatformSetDefaultFontSize(16);
    PlatformSetDefaultFontThickness(6);
    PlatformSetDefaultFontType(0);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformHeadlessResetDevices();
  }
  int32_t language_ = 0;
  Game_Map savedMap_;
  std::vector<PictureImageEntry> savedImages_;
};

TEST_F(DataOverlayTest, DrawnOnlyWhileF8IsHeldInTestPlay) {
  for (int32_t n : {1, 2, 5, 10, 11, 12, 13, 14, 15, 16, 17, 20, 100}) {
    auto p = std::make_unique<Game_Picture>();
    p->number = n;
    gPictures.pictures.push_back(std::move(p));
  }
  gPictureImages.resize(2);
  gPictureImages[0].name = "Picture/title.png";
  gPictureImages[1].name = "Picture/face01.png";
  gMap.mapId = 4;
  gMap.commonEventRunners.resize(3);
  gMap.commonEventRunners[1].commonEvent = 12;
  gMap.commonEventRunners[1].interpreters.resize(1);
  gMap.commonEventRunners[1].interpreters[0].line = 5;
  const PixelStore before = *BackBuffer();

  gInput.f8Held = 0;
  UpdateTitleBar();
  EXPECT_EQ(BackBuffer()->pixels, before.pixels);
  gTestPlay = 0;
  gInput.f8Held = 1;
  UpdateTitleBar();
  EXPECT_EQ(BackBuffer()->pixels, before.pixels);
  gTestPlay = 1;
  UpdateTitleBar();
  EXPECT_EQ(CompareWithGolden(*BackBuffer(), "data_overlay"), "");
}

// The loaded sounds: counted in the first line and named under the sound
// heading, the database's BGM, BGS and SE first, then the sounds loaded by
// file name. Ids past a type's rows and empty handles are not loaded sounds.
TEST_F(DataOverlayTest, CountsAndNamesTheLoadedSounds) {
  InstallSoundTypes({{"BGM/theme.ogg"}, {"BGM/field.ogg"}}, {{"BGS/rain.ogg"}}, {{"SE/bell.wav"}});
  RebuildSoundManager();
  gSound.cache[0] = {{1, 7}, {0, 0}, {500, 9}};
  gSound.cache[1] = {{0, 8}};
  gSound.cache[2] = {{0, 10}};
  gSoundFileHandles[0] = {{"BGM/extra.ogg", 11}};
  gSoundFileHandles[1] = {{"SE/click.wav", 12}};
  gMap.mapId = 2;
  gInput.f8Held = 1;
  UpdateTitleBar();
  gSound.cache = {};
  gSoundFileHandles = {};
  RebuildSoundManager();
  gSystemDatabase = Database();
  gSoundSpareStart = {-11, -11, -11};
  gSoundSpareCursor = {0, 0, 0};
  EXPECT_EQ(CompareWithGolden(*BackBuffer(), "data_overlay_sounds"), "");
}

}  // namespace
