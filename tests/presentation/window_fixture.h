// A fixture for the message and choice windows: the pinned DejaVu face,
// text colours, generated window images in the System Database, a 320 x 240
// screen, and an interpreter whose commands the windows answer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "presentation/message_window.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/font_state.h"
#include "support/writers/image_files.h"
#include "support/writers/window_images.h"

// Prepares each window test on top of the variables fixture. SetUp saves the basic game data,
// fills its settings and font-face strings, resets font and system text values, installs two
// System Database types and writes three window images, then sets a 320 x 240 screen with a
// cleared back buffer. TearDown resets the interpreter, releases the graphic cache, font cache and
// fonts, and restores the saved basic data before the base class tears down. Tests build commands
// and pass them to Start.
class WindowTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedBasic_ = gGameBasicData;
    // Every setting starts at zero, so only the tile size and the two line spacings below are
    // non-zero.
    gGameBasicData.settings.assign(GameBasicData::kSettingCount, 0);
    gGameBasicData.settings[GameBasicData::kTileSize] = 32;
    gGameBasicData.settings[GameBasicData::kLineSpacing] = 6;
    gGameBasicData.settings[GameBasicData::kChoiceLineSpacing] = 6;
    gGameBasicData.strings.assign(10, "");
    // The four slots from kFirstFontFace all name one face; with ten strings, kFirstFontFace must
    // be at most 6.
    for (int slot = 0; slot < 4; ++slot) gGameBasicData.strings[GameBasicData::kFirstFontFace + slot] = "DejaVu Sans";
    ResetFontState();
    gGameSystem.baseFontSize = 16;
    gGameSystem.rubyFontSize = 8;
    gGameSystem.textShadow = 0;
    gGameSystem.textSpeed = 30;  // one reveal unit a frame
    gGameSystem.textWaitFrames = 0;
    const DbTestType colours = MakeTextColourType();
    const DbTestType window = MakeWindowImageType(2, 2);
    PutType(12, colours);
    PutType(10, window);
    WriteImage(kNextCursorFile, MakeNextCursorImage(2));
    WriteImage(kWindowFrameFile, MakeWindowFrameImage());
    WriteImage(kChoiceCursorFile, MakeChoiceCursorImage(2));
    // The platform mode and the two screen globals are set to the same size, so code reading
    // either sees 320 x 240.
    PlatformSetScreenMode(320, 240);
    gScreenWidth = 320;
    gScreenHeight = 240;
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawFilter(0);
    PlatformClearDrawTargetAll();
    gInput = InputState{};
    gGameRunState.mainState = 1;
  }
  void TearDown() override {
    // The interpreter is reset first, dropping its pointer into list_ before the caches and fonts
    // are released.
    in_ = Game_Interpreter();
    ReleaseGraphicCache();
    ClearFontCacheLists();
    PlatformDeleteAllFonts();
    gInput = InputState{};
    ResetRunState();
    // Restores the copy taken in SetUp, so later tests see the basic data as it was.
    gGameBasicData = savedBasic_;
    VariablesTest::TearDown();
  }

  void PutType(int32_t type, const DbTestType& content) {
    // Both tables grow together to type + 1 entries when type is past the end, keeping existing
    // entries; for example type 12 on an 11-entry table gives 13.
    if (gSystemDatabase.typeData.size() <= static_cast<size_t>(type)) {
      gSystemDatabase.typeData.resize(static_cast<size_t>(type) + 1);
      gSystemDatabase.types.resize(static_cast<size_t>(type) + 1);
    }
    gSystemDatabase.typeData[static_cast<size_t>(type)] = content.data;
    gSystemDatabase.types[static_cast<size_t>(type)] = content.definition;
    // The generation is bumped after every put.
    gSystemDatabase.layoutGeneration.Bump();
  }
  void WriteImage(const std::string& name, const PixelStore& image) {
    folder_.Write("Data/" + name, WritePngFile(image, 6));
  }

  // Runs `commands` in the interpreter from their start.
  void Start(const CommandBuilder& commands) {
    // The interpreter keeps the address of list_, so the list lives in the fixture; a second Start
    // replaces it and begins again on the new commands.
    list_ = commands.Build();
    in_.BeginCommands(&list_);
  }

  GameBasicData savedBasic_;
  std::vector<EventCommand> list_;
  Game_Interpreter in_;
};
