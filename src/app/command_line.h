// The command line as a Linux user gives it: the switches of test play
// ("Test_Of_Main", "-f" with the data folder's name, "Use_Debug_Window"),
// "--help" / "-h", "--version", and one word that names the game: its folder
// or a ".varn" archive of its data folder, relative or absolute.
#pragma once

#include <string>
#include <vector>

// What the words ask for, before anything looks at the disk.
struct CommandLineReading {
  bool help = false;             // "--help" or "-h" anywhere
  bool version = false;          // "--version" anywhere
  std::string problem;           // a usage error in one line ("" when none)
  std::string gameWord;          // the word naming the game ("" when none)
  bool dataFolderNamed = false;  // "-f" with a name
};
CommandLineReading ReadCommandLine(const std::vector<std::string>& arguments);

// The usage text "--help" prints (English, ends in a line feed).
std::string UsageText();

// What the game word names on the disk.
struct NamedGame {
  enum class Kind {
    CurrentFolder,  // no game word: the current folder
    Folder,         // an existing folder
    Archive,        // an existing ".varn" file: its folder holds the game
    Missing,        // nothing of that name
    NotAGame,       // something else (a file of another kind)
  };
  Kind kind = Kind::CurrentFolder;
  // The game folder: absolute, "/"-separated, ending in "/" (empty for
  // Missing and NotAGame).
  std::string gameFolder;
  // An archive's data folder name, its file name without the extension and
  // with "/" appended ("Data/" for "Data.varn"); empty otherwise.
  std::string dataFolderName;
};
NamedGame FindNamedGame(const std::string& gameWord);
