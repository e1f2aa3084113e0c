// A fixture for the picture tests: a game folder with generated images, an
// empty live picture list and image cache, frame step 1, English reports
// collected from the error log. Everything it touches is put back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "data/files/save_buffer.h"
#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "presentation/font_cache.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_range.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "support/font_state.h"
#include "support/temp_folder.h"
#include "support/writers/image_files.h"

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = gGameFolder;
    savedLanguage_ = gMessageLanguage.load();
    SetGameFolder(folder_.Utf8());
    ResetRunState();
    gGameRunState.mainState = 1;  // running, so reports reach the error log
    gMessageLanguage = 1;
    gFrameSpeed = 1;
    gPictures = Game_Pictures();
    gPictures.Clear(true);
    gPictureImageReleased.clear();
    gPictureImageOwner.clear();
    // String pictures measure with the basic data's defaults and fonts of
    // their own, whatever an earlier test left.
    savedBasic_ = gGameBasicData;
    gGameBasicData.SetDefaults();
    ResetFontState();
  }

  void TearDown() override {
    ClearFontCacheLists();
    gGameBasicData = savedBasic_;
    gPictures.Clear(true);
    gPictureImageReleased.clear();
    gPictureImageOwner.clear();
    gFrameSpeed = 1;
    gMessageLanguage = savedLanguage_;
    ResetRunState();
    SetGameFolder(savedFolder_);
    SaveReleaseBuffer();
  }

  // A PNG of w x h under Data/.
  void WriteImage(const std::string& name, int32_t w, int32_t h) {
    folder_.Write("Data/" + name, WritePngFile(MakeTestPicture(w, h, true), 6));
  }

  // Shows `file` (kind 0) on first..last with time `time` at (x, y).
  static void ShowFile(int32_t first, int32_t last, const std::string& file, int32_t x = 0, int32_t y = 0,
                       int32_t time = 0, int32_t divX = 1, int32_t divY = 1, int32_t anchor = 0) {
    PictureShowArgs args;
    args.divX = divX;
    args.divY = divY;
    args.x = x;
    args.y = y;
    args.time = time;
    args.anchor = anchor;
    ShowPictures(first, last, file, args, false);
  }

  static std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (size_t i = 0; i < gPictures.size(); ++i) numbers.push_back(gPictures[i].number);
    return numbers;
  }

  static void RunFrames(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) UpdatePictures();
  }

  // The first text of every report since the last call.
  std::vector<std::string> TakeReports() {
    std::vector<std::string> firsts;
    if (!folder_.Exists("Game_ErrorLog.txt")) return firsts;
    std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    std::string log(bytes.begin(), bytes.end());
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
    bool atStart = true;
    size_t p = 0;
    while (p < log.size()) {
      size_t end = log.find("\r\r\n", p);
      if (end == std::string::npos) break;
      std::string entry = log.substr(p, end - p);
      p = end + 3;
      if (entry == "--------------------") {
        atStart = true;
      } else if (atStart) {
        firsts.push_back(entry);
        atStart = false;
      }
    }
    return firsts;
  }

  TempFolder folder_;

 private:
  std::string savedFolder_;
  int32_t savedLanguage_ = 1;
  GameBasicData savedBasic_;
};
