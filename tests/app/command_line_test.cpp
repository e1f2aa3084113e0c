// The command line's words: the switches of test play, "--help", usage
// errors, and the one word that names the game's folder or archive.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Each case gives the words, whether help is asked, a piece of the expected problem text and the
// game word found. An empty problem means the reading must report none.
TEST(CommandLine, WordsAreSwitchesOrTheGame) {
  // These cases show that a problem does not end the reading. "--bogus" with "--help" still sets
  // help, a trailing "-f" still keeps "Game", and of two game words the first, "One", is kept. An
  // empty word is passed over.
  const struct {
    std::vector<std::string> arguments;
    bool help;
    std::string problem;  // a part of the problem ("" none)
    std::string gameWord;
  } cases[] = {
      {{}, false, "", ""},
      {{"Game"}, false, "", "Game"},
      {{"Test_Of_Main", "-f", "GameData", "Use_Debug_Window", "/games/Game"}, false, "", "/games/Game"},
      // The word after "-f" is the data folder, never the game or a switch.
      {{"-f", "Test_Of_Main", "Game"}, false, "", "Game"},
      {{"-f", "--help"}, false, "", ""},
      {{"", "Game"}, false, "", "Game"},
      {{"--help"}, true, "", ""},
      {{"Game", "-h"}, true, "", "Game"},
      {{"--bogus", "--help"}, true, "unknown option '--bogus'", ""},
      {{"-x", "Game"}, false, "unknown option '-x'", "Game"},
      {{"-"}, false, "unknown option '-'", ""},
      {{"Game", "-f"}, false, "-f needs", "Game"},
      {{"One", "Two"}, false, "'One' and 'Two'", "One"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Each word is bracketed in the trace so that empty words stay visible, as in [][Game].
    for (const std::string& word : c.arguments) shown += "[" + word + "]";
    SCOPED_TRACE(shown);
    const CommandLineReading reading = ReadCommandLine(c.arguments);
    EXPECT_EQ(reading.help, c.help);
    EXPECT_EQ(reading.gameWord, c.gameWord);
    if (c.problem.empty()) {
      EXPECT_EQ(reading.problem, "");
    } else {
      // The problem is matched as a substring, so each case fixes only the telling part of the
      // message, such as the option's name.
      EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << reading.problem;
    }
  }
}

// Checks only that each switch and environment name appears somewhere in the text, and that the
// text ends with a newline.
TEST(CommandLine, TheUsageNamesTheSwitchesAndTheEnvironment) {
  const std::string usage = UsageText();
  for (const char* word :
       {"Usage: varn-player", "-f DATA_FOLDER", "Test_Of_Main", "Use_Debug_Window", "--help", ".varn",
        "VARN_BACKEND=headless", "VARN_FRAMES", "VARN_AUDIO_OUT", "VARN_SOUNDFONT", "VARN_INPUT_SCRIPT", "VARN_LOG"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(usage.back(), '\n');
}

// Builds a small tree in a temporary folder and runs from its Games folder, so relative words such
// as "Hero" resolve against it.
TEST(CommandLine, TheGameWordNamesAFolderOrAnArchive) {
  TempFolder folder;
  folder.Write("Games/Hero/Data/BasicData/Game.dat", "x");
  folder.Write("Games/Hero/Data.varn", "archive");
  folder.Write("Games/Hero/Story.VARN", "archive");
  folder.Write("Games/Hero/readme.txt", "text");
  const std::string hero = folder.Utf8() + "Games/Hero/";
  const std::filesystem::path current = std::filesystem::current_path();
  std::filesystem::current_path(folder.path() / "Games");
  // An archive word gives the folder holding it as the game folder and the archive's stem plus "/"
  // as the data folder name, with its letter case kept: Story.VARN gives "Story/". Folder words
  // come back ending in "/", even after "." and ".." steps.
  const struct {
    std::string word;
    NamedGame::Kind kind;
    std::string gameFolder;
    std::string dataFolderName;
  } cases[] = {
      {"", NamedGame::Kind::CurrentFolder, folder.Utf8() + "Games/", ""},
      {hero, NamedGame::Kind::Folder, hero, ""},
      {hero.substr(0, hero.size() - 1), NamedGame::Kind::Folder, hero, ""},
      {"Hero", NamedGame::Kind::Folder, hero, ""},
      {"./Hero/../Hero/Data/..", NamedGame::Kind::Folder, hero, ""},
      {"Hero/Data.varn", NamedGame::Kind::Archive, hero, "Data/"},
      {hero + "Story.VARN", NamedGame::Kind::Archive, hero, "Story/"},
      {"Hero/readme.txt", NamedGame::Kind::NotAGame, "", ""},
      {"Heroine", NamedGame::Kind::Missing, "", ""},
      {hero + "Missing.varn", NamedGame::Kind::Missing, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const NamedGame game = FindNamedGame(c.word);
    EXPECT_EQ(game.kind, c.kind);
    EXPECT_EQ(game.gameFolder, c.gameFolder);
    EXPECT_EQ(game.dataFolderName, c.dataFolderName);
  }
  // Puts the working folder back, so later tests resolve relative paths as before.
  std::filesystem::current_path(current);
}

}  // namespace
