// Game.ini: how the reader takes the keys, the exact bytes the writer
// stores, and a write that cannot be done.
#include "app/game_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "platform/backends/backend.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"

namespace {

// Keeps the settings globals and the game folder of the test process.
class GameIniTest : public testing::Test {
 protected:
  // Each test starts in message language 1 and with an empty proxy and port, so no earlier test's
  // values reach the text that is formatted or written; language 1 gives the English SEandBGM
  // comment that the written bytes expect.
  void SetUp() override {
    savedFolder_ = gGameFolder;
    savedLanguage_ = gMessageLanguage;
    gMessageLanguage = 1;
    gProxy.clear();
    gProxyPort.clear();
  }
  // Puts back the game folder and language saved in SetUp, because most tests point the game
  // folder at a temporary folder that is deleted when the test ends.
  void TearDown() override {
    SetGameFolder(savedFolder_);
    gMessageLanguage = savedLanguage_;
    gProxy.clear();
    gProxyPort.clear();
  }
  std::string savedFolder_;
  int32_t savedLanguage_ = 1;
};

// Each case's text goes through ParseGameIniText, and every field is compared with the expected
// values; a case that sets nothing expects the defaults of a freshly made GameIniValues.
TEST(GameIniParse, KeysValuesAndDefaults) {
  const GameIniValues defaults;
  const struct {
    const char* name;
    const char* text;
    GameIniValues expected;
  } cases[] = {
      {"empty text: every default", "", defaults},
      {"blanks around = are removed", "Start = 1\r\nSoftModeFlag =1",
       [] {
         GameIniValues v;
         v.start = 1;
         v.softModeFlag = 1;
         return v;
       }()},
      {"one character: 12 reads 1, two characters: 10 reads 10", "Display_Number=12\nWindowModeFlag=10\n",
       [] {
         GameIniValues v;
         v.displayNumber = 1;
         v.windowModeFlag = 10;
         return v;
       }()},
      {"a sign takes one of the characters", "WindowModeFlag=-1\nFrameSkip=-3\n",
       [] {
         // FrameSkip reads one character, so "-3" gives only "-", which is not a number and reads
         // 0, while the two characters of WindowModeFlag hold "-1".
         GameIniValues v;
         v.windowModeFlag = -1;
         v.frameSkip = 0;
         return v;
       }()},
      {"not a number reads 0", "SEandBGM=x\nScreenShotFlag=\n",
       [] {
         GameIniValues v;
         v.seAndBgm = 0;
         v.screenShotFlag = 0;
         return v;
       }()},
      {"texts run to the line end without its carriage return", "Proxy=NO\r\nProxyPort=8080\r\n",
       [] {
         GameIniValues v;
         v.proxy = "NO";
         v.proxyPort = "8080";
         return v;
       }()},
      {"blanks inside a text are removed too", "Proxy=my host\n",
       [] {
         GameIniValues v;
         v.proxy = "myhost";
         return v;
       }()},
      {"the first occurrence anywhere wins", "Proxy=F12_Reset=0\nF12_Reset=1\n",
       [] {
         GameIniValues v;
         // The search for "F12_Reset=" first finds the one inside the Proxy value, so F12_Reset
         // reads 0, not the 1 on the next line.
         v.proxy = "F12_Reset=0";
         v.f12Reset = 0;
         return v;
       }()},
      {"keys are case-sensitive", "start=1\nframeskip=2\n", defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GameIniValues v = ParseGameIniText(c.text);
    EXPECT_EQ(v.start, c.expected.start);
    EXPECT_EQ(v.softModeFlag, c.expected.softModeFlag);
    EXPECT_EQ(v.windowModeFlag, c.expected.windowModeFlag);
    EXPECT_EQ(v.seAndBgm, c.expected.seAndBgm);
    EXPECT_EQ(v.frameSkip, c.expected.frameSkip);
    EXPECT_EQ(v.proxy, c.expected.proxy);
    EXPECT_EQ(v.proxyPort, c.expected.proxyPort);
    EXPECT_EQ(v.screenShotFlag, c.expected.screenShotFlag);
    EXPECT_EQ(v.f12Reset, c.expected.f12Reset);
    EXPECT_EQ(v.displayNumber, c.expected.displayNumber);
    EXPECT_EQ(v.oldDirectXUse, c.expected.oldDirectXUse);
    EXPECT_EQ(v.clipBoardUse, c.expected.clipBoardUse);
    EXPECT_EQ(v.mainTextToClipBoard, c.expected.mainTextToClipBoard);
    EXPECT_EQ(v.selectedTextToClipBoardF2, c.expected.selectedTextToClipBoardF2);
  }
}

TEST_F(GameIniTest, WrittenBytesInTextModeAndReadBack) {
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  gProxy = "NO";
  gProxyPort = "3128";
  // In the expected bytes, the first argument becomes Start and the second becomes FrameSkip.
  ASSERT_TRUE(WriteGameIni(1, 2));
  const std::vector<uint8_t> bytes = folder.Read("Game.ini");
  const std::string text(bytes.begin(), bytes.end());
  // The expected bytes end each line with "\r\n", while FormatGameIniText ends its lines with a
  // bare "\n" (see the Japanese test), so the writer changes each "\n"; the header's "\r\r\n"
  // shows this.
  EXPECT_EQ(text,
            "[DEFAULT]\r\r\nStart=1\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\n"
            "SEandBGM=3  # 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\r\nFrameSkip=2\r\nProxy=NO\r\n"
            "ProxyPort=3128\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\nOld_DirectX_Use=0\r\n"
            "ClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // Clearing the proxy shows that the read sets it from the file rather than keeping the earlier
  // value.
  gProxy.clear();
  // The outputs start at values other than the ones in the file, so each one is shown to be
  // written by the read.
  int32_t start = 0, soft = 9, window = 9, sound = 9, skip = 9;
  EXPECT_EQ(ReadGameIni(&start, &soft, &window, &sound, &skip), 1);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(soft, 0);
  EXPECT_EQ(window, 1);
  EXPECT_EQ(sound, 3);
  EXPECT_EQ(skip, 2);
  EXPECT_EQ(gProxy, "NO");
  EXPECT_EQ(gProxyPort, "3128");
}

TEST_F(GameIniTest, JapaneseTemplateCarriesItsOwnComment) {
  gMessageLanguage = 0;
  // FormatGameIniText builds the text without writing a file, so no game folder is needed.
  const std::string text = FormatGameIniText(0, 0);
  EXPECT_NE(text.find("SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\n"), std::string::npos);
}

TEST_F(GameIniTest, AnOverlongProxyIsCutWithoutSplittingACharacter) {
  // The proxy alone passes the write limit; the multibyte character at its end would be split by
  // the cut, so the text must end on the last whole 'p'.
  gProxy = std::string(29999, 'p') + "名";
  const std::string text = FormatGameIniText(0, 0);
  EXPECT_LE(text.size(), kGameIniWriteLimit);
  EXPECT_EQ(text.back(), 'p');
}

TEST_F(GameIniTest, OnlyTheFirst5000BytesAreRead) {
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  // The 5000 '#' bytes push FrameSkip past what is read, so it keeps its 0 while SEandBGM, near
  // the start, reads 1.
  folder.Write("Game.ini", "SEandBGM=1\n" + std::string(5000, '#') + "\nFrameSkip=2\n");
  int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
  ReadGameIni(&start, &soft, &window, &sound, &skip);
  EXPECT_EQ(sound, 1);
  EXPECT_EQ(skip, 0);
}

TEST_F(GameIniTest, AFileOfAnotherLetterCaseIsReadAndReplaced) {
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  folder.Write("GAME.INI", "FrameSkip=1\n");
  int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
  ReadGameIni(&start, &soft, &window, &sound, &skip);
  EXPECT_EQ(skip, 1);
  // The write goes into the GAME.INI it read rather than creating a second file named Game.ini.
  ASSERT_TRUE(WriteGameIni(0, 2));
  EXPECT_FALSE(folder.Exists("Game.ini"));
  const std::vector<uint8_t> bytes = folder.Read("GAME.INI");
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("FrameSkip=2\r\n"), std::string::npos);
}

TEST_F(GameIniTest, AFailedWriteShowsItsMessageAndLeavesNoTemporaryFile) {
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  // A folder in the file's place: the new file cannot be put there.
  std::filesystem::create_directory(folder.path() / "Game.ini");
  MessageBoxCatcher catcher;
  // A directory cannot be replaced by the file, so the write fails with one message box, and the
  // folder still holds only that directory.
  EXPECT_FALSE(WriteGameIni(0, 0));
  const std::vector<HeadlessMessageBox> boxes = catcher.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, GetMessageText("書き込みエラー"));
  EXPECT_EQ(boxes[0].text, GetMessageText("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // A game folder that does not exist fails the same way, again with one box.
  SetGameFolder(folder.Utf8() + "missing/");
  EXPECT_FALSE(WriteGameIni(0, 0));
  EXPECT_EQ(catcher.Take().size(), 1u);
}

}  // namespace
