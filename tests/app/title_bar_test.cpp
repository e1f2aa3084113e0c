// The window title: the normal title and the information line with their
// key hints, the timing bar of test play, and the title set only when its
// content can have changed.
#include "app/title_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/game_data/game_basic_data.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/window/devices.h"
#include "state/game_system.h"
#include "state/run_state.h"

namespace {

class TitleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = gMessageLanguage.load();
    gMessageLanguage = 0;
    PlatformHeadlessResetDevices();
    ResetTitleBar();
    savedStrings_ = gGameBasicData.strings;
    gGameBasicData.strings.assign(10, "");
    gGameBasicData.strings[GameBasicData::kTitle] = "Quest";
    gGameBasicData.strings[GameBasicData::kTitleAddition] = " II";
    gGameRunState = Game_RunState();
    gTestPlay = 0;
    gSoftModeFlag = 0;
  }
  void TearDown() override {
    gGameBasicData.strings = savedStrings_;
    gTitleInfoMode = -10;
    gGameRunState = Game_RunState();
    ResetTitleBar();
    gMessageLanguage = language_;
  }
  static std::string Title() { return Devices().title; }

  std::deque<std::string> savedStrings_;
  int language_ = 0;
};

TEST_F(TitleBarTest, TitlesFormatTheirParts) {
  EXPECT_EQ(NormalTitleText("Quest", " II", false, false, false), "Quest II 　　 F4:画面変更 / F8:情報変更");
  EXPECT_EQ(NormalTitleText("Quest", "", true, true, true),
            "Quest 　【ソフトウェアモード】　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[ON]");
  EXPECT_EQ(InfoLineText(58, 60, 1, true, false),
            "[描画FPS58/内部FPS60] [中スペック用/ノーマル]　 F8:情報変更 / F9:カーソルロック[OFF]");
  EXPECT_EQ(InfoLineText(30, 31, 2, false, false), "[描画FPS30/内部FPS31] [低スペック用/ガクガク]　 F8:情報変更");
}

TEST_F(TitleBarTest, TheTimingBarCountsItsMarks) {
  const struct {
    int64_t us;
    std::string text;
  } cases[] = {
      {0, "0.0ms"},
      {3450, "3.4ms|||"},
      {30000, "30.0ms||||||||||■■■■■"},
      {200000, "200.0ms||||||||||■■■■■★★★★★★"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateTimeText(c.us), c.text) << c.us;
}

TEST_F(TitleBarTest, TheNormalTitleIsBuiltOncePerModeChange) {
  gTitleInfoMode = -10;
  UpdateTitleBar();
  EXPECT_EQ(Title(), "Quest II 　　 F4:画面変更 / F8:情報変更");
  EXPECT_EQ(gTitleInfoMode, 0);
  PlatformSetWindowTitleUtf8("changed elsewhere");
  UpdateTitleBar();
  EXPECT_EQ(Title(), "changed elsewhere");
  // The information line outside test play, then left alone while nothing
  // changes.
  gTitleInfoMode = 1;
  UpdateTitleBar();
  EXPECT_EQ(Title().rfind("[描画FPS", 0), 0u) << Title();
  PlatformSetWindowTitleUtf8("changed elsewhere");
  UpdateTitleBar();
  EXPECT_EQ(Title(), "changed elsewhere");
  // Back to the normal title.
  gTitleInfoMode = 0;
  UpdateTitleBar();
  EXPECT_EQ(Title(), "Quest II 　　 F4:画面変更 / F8:情報変更");
}

TEST_F(TitleBarTest, TestPlayShowsTheTimingLineEveryFifthFrame) {
  gTestPlay = 1;
  gTitleInfoMode = -11;
  gGameRunState.frameStartTimes = {30000, 1000, 0, 0, 0};
  for (int i = 0; i < 4; ++i) UpdateTitleBar();
  EXPECT_EQ(gTitleInfoMode, 1);
  EXPECT_EQ(Title().find("FPS[描画"), std::string::npos);
  UpdateTitleBar();
  EXPECT_EQ(Title().rfind("FPS[描画", 0), 0u) << Title();
  EXPECT_NE(Title().find("=30.0ms||||||||||■■■■■"), std::string::npos) << Title();
  gTestPlay = 0;
}

}  // namespace
