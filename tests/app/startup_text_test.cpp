// The pure steps of start-up: the command line's words, text cuts, the
// system language and the screen size.
#include "app/startup_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/environment_guard.h"

namespace {

struct CommandLineCase {
  const char* name;
  std::vector<std::string> words;
  uint8_t testPlay;
  bool named;
  std::string dataFolder;
  uint8_t debugWindow;
};

TEST(StartupCommandLine, WordsSelectTestPlayDataFolderAndDebugWindow) {
  std::vector<std::string> fortyOne(40, "x");
  fortyOne.push_back("Test_Of_Main");
  const CommandLineCase cases[] = {
      {"none", {}, 0, false, "", 0},
      {"test play", {"Test_Of_Main"}, 1, false, "", 0},
      {"all three", {"Use_Debug_Window", "-f", "Game", "Test_Of_Main"}, 1, true, "Game/", 1},
      {"-f W last", {"Test_Of_Main", "-f", "W"}, 1, true, "W/", 0},
      {"-f last names the empty folder", {"-f"}, 0, true, "/", 0},
      {"the word after -f is no switch", {"-f", "Test_Of_Main"}, 0, true, "Test_Of_Main/", 0},
      {"a later -f wins", {"-f", "A", "-f", "B"}, 0, true, "B/", 0},
      {"an empty word ends the walk", {"", "Test_Of_Main"}, 0, false, "", 0},
      {"words after an empty one are not read", {"-f", "D", "", "Use_Debug_Window"}, 0, true, "D/", 0},
      {"comparison is case-sensitive", {"test_of_main", "USE_DEBUG_WINDOW", "-F", "x"}, 0, false, "", 0},
      {"a 41st word is never read", fortyOne, 0, false, "", 0},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLineOptions options = ReadCommandWords(CommandWordsFromArguments(c.words));
    EXPECT_EQ(options.testPlay, c.testPlay);
    EXPECT_EQ(options.dataFolderNamed, c.named);
    EXPECT_EQ(options.dataFolderName, c.dataFolder);
    EXPECT_EQ(options.useDebugWindow, c.debugWindow);
  }
}

TEST(StartupCommandLine, LongWordsAreCutAtACharacterBoundary) {
  // 254 ASCII bytes then a 3-byte character: 255 bytes would split it.
  const std::string word = std::string(254, 'a') + "名前";
  const std::vector<std::string> words = CommandWordsFromArguments({word});
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0], std::string(254, 'a'));
  EXPECT_EQ(CommandWordsFromArguments(std::vector<std::string>(50, "w")).size(), kMaxCommandWords);
}

TEST(StartupCommandLine, TheWholeLineKeepsEveryWordForARestart) {
  EXPECT_EQ(JoinCommandLine({"/games/my game", "-f", "Data2", ""}), "\"/games/my game\" -f Data2 \"\"");
}

TEST(StartupText, CutAtCharacterBoundary) {
  const struct {
    std::string text;
    size_t limit;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"abcd", 3, "abc"}, {"aé", 2, "a"},  // é is 2 bytes
      {"aé", 3, "aé"},   {"日本", 4, "日"},                                      // 3-byte characters
      {"日本", 2, ""},   {"a😀b", 4, "a"},                                        // a 4-byte character is never split
      {"a😀b", 5, "a😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutAtCharacterBoundary(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
  }
}

TEST(StartupScreen, SizesAndMagnification) {
  const struct {
    const char* name;
    int32_t width, height;
    bool snap;
    int32_t expectWidth, expectHeight, scale;
  } cases[] = {
      {"320 x 240 is drawn doubled", 320, 240, false, 640, 480, 2},
      {"640 x 480 as it is", 640, 480, false, 640, 480, 1},
      {"an odd size without snapping", 1000, 700, false, 1000, 700, 1},
      {"1000 x 700 snaps to 960 x 720", 1000, 700, true, 960, 720, 1},
      {"a tie keeps the earlier size", 851, 480, true, 848, 480, 1},
      {"snapping onto 320 x 240 doubles", 330, 250, true, 640, 480, 2},
      {"far beyond the list", 4000, 3000, true, 1280, 960, 1},
      {"1280 x 720 is kept", 1280, 720, true, 1280, 720, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenSize size = ChooseScreenSize(c.width, c.height, c.snap);
    EXPECT_EQ(size.drawWidth, c.expectWidth);
    EXPECT_EQ(size.drawHeight, c.expectHeight);
    EXPECT_EQ(size.scale, c.scale);
    EXPECT_EQ(size.width * size.scale, size.drawWidth);
  }
}

TEST(StartupLocale, JapaneseOnlyWhenTheLocaleLanguageIsJapanese) {
  EnvironmentGuard guard({"LC_ALL", "LC_MESSAGES", "LANG"});
  const struct {
    const char* lcAll;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, "ja_JP.UTF-8", "Japanese"},
      {nullptr, "ja", "Japanese"},
      {"en_US.UTF-8", "ja_JP.UTF-8", "English"},  // LC_ALL comes first
      {"ja_JP.eucJP", "en_GB.UTF-8", "Japanese"},
      {nullptr, "C", "English"},
      {nullptr, nullptr, "English"},
      {nullptr, "de_DE@euro", "German"},
      {nullptr, "jam_JM", "jam"},  // "ja" must be the whole language code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.lang ? c.lang : "-"));
    if (c.lcAll)
      ::setenv("LC_ALL", c.lcAll, 1);
    else
      ::unsetenv("LC_ALL");
    if (c.lang)
      ::setenv("LANG", c.lang, 1);
    else
      ::unsetenv("LANG");
    EXPECT_EQ(SystemLanguageName(), c.expected);
  }
}

}  // namespace
