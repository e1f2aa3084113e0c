/*
 * Reads the argument words into a CommandLineReading without touching the disk, and separately
 * resolves the game word against the file system. ReadCommandLine runs first and yields the
 * gameWord that FindNamedGame then classifies as the current folder, a folder, a .varn archive,
 * nothing, or something else. UsageText is fixed text with no state. Only the first usage problem
 * found is kept, so the reported error is the earliest one in argument order.
 */
#include "app/command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "data/files/path_resolver.h"

namespace fs = std::filesystem;

CommandLineReading ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLineReading reading;
  // Only the first problem is recorded; later ones are dropped, so the message names the earliest
  // mistake.
  auto fail = [&reading](std::string problem) {
    if (reading.problem.empty()) reading.problem = std::move(problem);
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // Empty words and the two test-play switches are skipped here, so they never count as a game
    // word or an unknown option.
    if (word.empty() || word == "Test_Of_Main" || word == "Use_Debug_Window") continue;
    if (word == "--help" || word == "-h") {
      reading.help = true;
    } else if (word == "--version") {
      reading.version = true;
    } else if (word == "-f") {
      // A trailing "-f", or one followed by an empty word, is an error; i is not advanced, and an
      // empty word after it is then skipped by the first check.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        fail("option -f needs the name of the data folder");
      } else {
        reading.dataFolderNamed = true;
        // Only the fact that a name was given is recorded; the name itself is not stored in the
        // reading.
        ++i;  // the name is not read as a switch or a game
      }
    } else if (word[0] == '-') {
      fail("unknown option '" + word + "'");
    } else if (reading.gameWord.empty()) {
      reading.gameWord = word;
    } else {
      // With "a b c", gameWord stays "a" and the problem names "a" and "b"; "c" adds nothing
      // because fail keeps the first problem.
      fail("one game at a time: '" + reading.gameWord + "' and '" + word + "' both name one");
    }
  }
  return reading;
}

std::string UsageText() {
  return "Usage: varn-player [GAME] [-f DATA_FOLDER] [Test_Of_Main] [Use_Debug_Window]\n"
         "Plays the game in the folder GAME, or in the .varn archive GAME of its data\n"
         "(the current folder when no GAME is given).\n"
         "\n"
         "  -f DATA_FOLDER     the game's data folder or archive is named DATA_FOLDER\n"
         "                     instead of Data\n"
         "  Test_Of_Main       test play: error reports and the test-play keys\n"
         "  Use_Debug_Window   opens the debug window beside the game's (F3 in test play)\n"
         "  -h, --help         this text\n"
         "  --version          the player's version\n"
         "\n"
         "Environment (an empty value counts as not set):\n"
         "  VARN_BACKEND=headless   no window and no audio device, a virtual clock;\n"
         "                          message boxes are only their lines on standard\n"
         "                          error (sdl, the default: a window)\n"
         "  VARN_FRAMES=N           ends the run after N frames (N from 1)\n"
         "  VARN_AUDIO_OUT=FILE     (headless) writes what was mixed to the WAV file FILE\n"
         "  VARN_SOUNDFONT=FILE     the SoundFont (.sf2) for MIDI songs\n"
         "  VARN_INPUT_SCRIPT=FILE  (headless) keys, mouse and screenshots from a script\n"
         "  VARN_LOG=1              the test-play log (Test_Of_Main) on standard error\n"
         "A value a setting cannot take ends the start (exit status 2).\n"
         "Every message box is also a line on standard error.\n";
}

// The error_code overloads are used throughout, so none of these calls throws.
NamedGame FindNamedGame(const std::string& gameWord) {
  NamedGame game;
  std::error_code error;
  fs::path folder;
  if (gameWord.empty()) {
    folder = fs::current_path(error);
  } else {
    const fs::path path(gameWord);
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
      game.kind = NamedGame::Kind::Folder;
      folder = fs::absolute(path, error);
    } else if (fs::is_regular_file(status) && FoldAsciiCase(path.extension().string()) == ".varn") {
      game.kind = NamedGame::Kind::Archive;
      // Normalising before taking the parent drops "." and ".." parts; "games/./Data.varn" gives
      // the absolute games folder and dataFolderName "Data/".
      const fs::path archive = fs::absolute(path, error).lexically_normal();
      folder = archive.parent_path();
      game.dataFolderName = archive.stem().string() + "/";
    } else {
      // Any existing entry that is neither a folder nor a .varn file is NotAGame; gameFolder and
      // dataFolderName stay empty in both cases.
      game.kind = fs::exists(status) ? NamedGame::Kind::NotAGame : NamedGame::Kind::Missing;
      return game;
    }
  }
  std::string text = folder.lexically_normal().string();
  // A trailing "/" lets file names be appended directly; "/home/u/game" becomes "/home/u/game/",
  // and a path already ending in "/" is kept as is.
  if (text.empty() || text.back() != '/') text.push_back('/');
  game.gameFolder = text;
  return game;
}
