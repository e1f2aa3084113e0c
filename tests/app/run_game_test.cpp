// Whole runs of the player on generated games, each in a child process:
// start-up, the outer loop, the frame loop until the game ends itself or
// the frame limit ends the run, and shutdown with Game.ini written.
#include "app/run_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/game_scene.h"
#include "app/program_globals.h"
#include "app/shell_services.h"
#include "app/startup.h"
#include "app/startup_files.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/archive/archive_key.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "platform/backends/backend.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/shell_values.h"
#include "state/system_variables.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/command_builder.h"
#include "support/input_scripts.h"
#include "support/temp_folder.h"
#include "support/writers/archive_writer.h"
#include "support/writers/test_game_writer.h"

namespace {

constexpr int32_t kVar0 = 2000000;
constexpr int32_t kVar1 = 2000001;
constexpr int32_t kVar2 = 2000002;
constexpr int32_t kVar3 = 2000003;
constexpr int32_t kStr0 = 3000000;
constexpr int32_t kFrameLimit = 300;

// What a child run reports: key=value lines, message boxes as
// "box=caption|text" with line breaks as "\n".
struct RunResult {
  ChildRun child;
  std::map<std::string, std::string> values;
  std::vector<std::string> boxes;

  int64_t Number(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? INT64_MIN : std::stoll(it->second);
  }
};

std::string OneLine(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string BoxLine(const std::string& caption, const std::string& text) { return OneLine(caption + "|" + text); }

// `currentFolder` (when given) is the child's current folder.
RunResult RunPlayer(const std::vector<std::string>& arguments, int32_t frames = kFrameLimit,
                    const char* locale = "C.UTF-8", const std::string& inputScript = "",
                    const std::string& currentFolder = "") {
  RunResult result;
  result.child = RunInChild([&](std::string& report) {
    ::alarm(120);  // a run that hangs ends the child
    if (!currentFolder.empty() && ::chdir(currentFolder.c_str()) != 0) return 98;
    ::setenv("VARN_FRAMES", std::to_string(frames).c_str(), 1);
    ::setenv("LC_ALL", locale, 1);
    PlatformHeadlessClearMessageBoxes();
    if (!inputScript.empty()) {
      // The script's frames count from the run's first frame.
      PlatformHeadlessLoadInputScript(ShiftInputScript(inputScript, PlatformHeadlessPresentCount()));
    }
    const int32_t status = RunProgram(arguments);
    std::ostringstream out;
    out << "status=" << status << "\nframes=" << gFramesRun << "\nV0=" << GetVariable(kVar0)
        << "\nV1=" << GetVariable(kVar1) << "\nV2=" << GetVariable(kVar2) << "\nV3=" << GetVariable(kVar3)
        << "\nwidth=" << gScreenWidth << "\nheight=" << gScreenHeight << "\nscale=" << gPixelScale
        << "\ntile=" << gTileSize << "\nspeed=" << gFrameSpeed << "\ntestPlay=" << gTestPlay
        << "\ndrawRate=" << gGameSystem.drawRate << "\nsystem115=" << GetSystemVariable(gGameVariables, 115) << "\n";
    for (const HeadlessMessageBox& box : PlatformHeadlessMessageBoxes())
      out << "box=" << BoxLine(box.caption, box.text) << "\n";
    report = out.str();
    return status;
  });
  std::istringstream in(result.child.report);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (line.compare(0, eq, "box") == 0) {
      result.boxes.push_back(line.substr(eq + 1));
    } else {
      result.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return result;
}

// The message in a language, as the child shows it.
std::string Message(std::string_view japanese, int32_t language) {
  const int32_t saved = gMessageLanguage;
  gMessageLanguage = language;
  std::string text = GetMessageText(japanese);
  gMessageLanguage = saved;
  return text;
}

std::string ReadText(const TempFolder& folder, const std::string& file) {
  const std::vector<uint8_t> bytes = folder.Read(file);
  return std::string(bytes.begin(), bytes.end());
}

// Game.ini as the program writes it with every setting at its default but
// these, in the English template (language 1) or the Japanese one (0).
std::string ExpectedGameIni(int32_t frameSkip, int32_t softMode = 0, int32_t windowMode = 1, int32_t language = 1) {
  const char* sound =
      language == 1 ? "0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON" : "0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり";
  return "[DEFAULT]\r\r\nStart=0\r\nSoftModeFlag=" + std::to_string(softMode) +
         "\r\nWindowModeFlag=" + std::to_string(windowMode) + "\r\nSEandBGM=3  # " + sound +
         "\r\nFrameSkip=" + std::to_string(frameSkip) +
         "\r\nProxy=\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\nOld_DirectX_Use=0\r\n"
         "ClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n";
}

// A game whose auto-start common event sets two variables, writes a text
// file and ends the game.
TestGame MakeEndingGame() {
  TestGame game = MakeTestGame();
  CommonEvent starter;
  starter.name = "Starter";
  starter.condition = (2 << 4) | 1;  // auto-start while V0 == 0
  starter.conditionVariable = kVar0;
  starter.conditionValue = 0;
  starter.commands = CommandBuilder()
                         .Add(121, {kVar0, 7, 0, 0})                            // V0 = 7
                         .Add(121, {kVar1, kVar0, 5, 0})                        // V1 = V0 + 5
                         .Add(122, {kStr0, 0 << 8, 0}, {"Finished"})            // S0 = "Finished"
                         .Add(122, {kStr0, 6 << 8, 0, 0}, {"Out\\result.txt"})  // S0 into a text file
                         .Add(175)                                              // end of game
                         .Add(0)
                         .Commands();
  game.commonEvents.push_back(starter);
  return game;
}

void ExpectOrderlyEnd(const RunResult& run) {
  ASSERT_TRUE(run.child.exited) << run.child.errors;
  EXPECT_EQ(run.child.status, 0) << run.child.errors;
  EXPECT_EQ(run.Number("V0"), 7);
  EXPECT_EQ(run.Number("V1"), 12);
  // The end-of-game command ended the run, not the frame limit.
  EXPECT_LT(run.Number("frames"), kFrameLimit);
  EXPECT_TRUE(run.boxes.empty()) << run.child.report;
}

// The last ten rows of each sound type are its spare rows.
TEST(RunGame, SpareSoundRowsAreTheLastTenOfEachType) {
  const Database saved = gSystemDatabase;
  gSystemDatabase = Database();
  gSystemDatabase.typeData.assign(3, DbTypeData());
  gSystemDatabase.typeData[1].AssignRows(25, 0, 1);
  gSystemDatabase.typeData[2].ResizeRows(0);
  EXPECT_EQ(SpareSoundStart(0), 15);
  EXPECT_EQ(SpareSoundStart(1), -10);
  EXPECT_EQ(SpareSoundStart(2), -11);  // no type 3
  gSystemDatabase = saved;
}

TEST(RunGame, GeneratedGameRunsToItsEndAndWritesGameIni) {
  TempFolder folder;
  WriteGameFiles(folder.Utf8(), BuildTestGameFiles(MakeEndingGame()));
  const RunResult run = RunPlayer({folder.Utf8()});
  ExpectOrderlyEnd(run);
  EXPECT_EQ(ReadText(folder, "Out/result.txt"), "Finished");
  EXPECT_EQ(ReadText(folder, "Game.ini"), ExpectedGameIni(0));
  EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << ReadText(folder, "Game_ErrorLog.txt");
}

TEST(RunGame, GeneratedGameRunsFromArchives) {
  const struct {
    const char* name;
    uint32_t kind;
    std::optional<std::string> key;
    const char* archive;  // where the archive stands, relative to the game folder
    const char* inside;   // the folder the archive stands for, relative to the data folder
  } cases[] = {
      {"kind 0, default key", 0, std::nullopt, "Data.varn", ""},
      {"kind 300, the player's key", 300, std::string(kArchiveKeyKind300), "Data.varn", ""},
      {"kind 314, the player's key", 314, std::string(kArchiveKeyKind314), "Data.varn", ""},
      {"an archive inside the data folder", 0, std::nullopt, "Data/BasicData.varn", "BasicData/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ArchiveWriterOptions options;
    options.kind = c.kind;
    options.keyString = c.key;
    options.storage = ArchiveStorage::LzHuffman;
    ArchiveWriter writer(options);
    std::vector<GameFile> loose;
    const std::string inside = c.inside;
    for (const GameFile& file : BuildTestGameFiles(MakeEndingGame())) {
      if (file.first.compare(0, inside.size(), inside) == 0) {
        writer.AddFile(file.first.substr(inside.size()), file.second);
      } else {
        loose.push_back(file);
      }
    }
    WriteGameFiles(folder.Utf8(), loose);
    folder.Write(c.archive, writer.Build());
    const RunResult run = RunPlayer({folder.Utf8()});
    ExpectOrderlyEnd(run);
    EXPECT_EQ(ReadText(folder, "Game.ini"), ExpectedGameIni(0));
  }
}

TEST(RunGame, DataFolderNamedOnTheCommandLineInTestPlay) {
  TempFolder folder;
  WriteGameFiles(folder.Utf8(), BuildTestGameFiles(MakeEndingGame()), "GameData/");
  const RunResult run = RunPlayer({folder.Utf8(), "-f", "GameData", "Test_Of_Main"});
  ExpectOrderlyEnd(run);
  EXPECT_EQ(run.Number("testPlay"), 1);
}

// The box of a start that finds the previous one unfinished, in a language.
std::string BootFailureBox(int32_t language) {
  return BoxLine(
      Message("起動中です、初期化処理を行っています", language),
      Message(
          "前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下のどちらかをお試"
          "しください。\r\n\r\n-「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」にする。\r\n\r"
          "\n- または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。",
          language));
}

TEST(RunGame, GameIniBeforeAndAfterARun) {
  // The generated game is Japanese: its start-up speaks Japanese on any
  // system; the English of the system takes over with the outer loop.
  const std::string bootFailure = BootFailureBox(0);
  const struct {
    const char* name;
    const char* before;  // nullptr: no Game.ini
    std::string after;
    bool bootFailureBox;
  } cases[] = {
      {"no file: the defaults", nullptr, ExpectedGameIni(0), false},
      {"the frame skip in use is written", "FrameSkip=1\n", ExpectedGameIni(1), false},
      {"a frame skip of 5 is used and written as 2", "FrameSkip=5\n", ExpectedGameIni(2), false},
      {"Start=1 forces a window and tells the user", "[DEFAULT]\r\nStart = 1\r\nWindowModeFlag=0\r\nFrameSkip=2\r\n",
       ExpectedGameIni(2), true},
      {"software mode keeps its flag", "Start=1\nSoftModeFlag=1\n", ExpectedGameIni(0, 1), true},
      {"full screen is kept", "WindowModeFlag=0\n", ExpectedGameIni(0, 0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteGameFiles(folder.Utf8(), BuildTestGameFiles(MakeEndingGame()));
    if (c.before) folder.Write("Game.ini", c.before);
    const RunResult run = RunPlayer({folder.Utf8()});
    ASSERT_TRUE(run.child.exited);
    EXPECT_EQ(run.child.status, 0) << run.child.errors;
    EXPECT_EQ(ReadText(folder, "Game.ini"), c.after);
    if (c.bootFailureBox) {
      ASSERT_EQ(run.boxes.size(), 1u) << run.child.report;
      EXPECT_EQ(run.boxes[0], bootFailure);
    } else {
      EXPECT_TRUE(run.boxes.empty()) << run.child.report;
    }
  }
}

// Start-up speaks the language the basic data chose, whatever the system's:
// its boxes and the Game.ini it writes. The outer loop's first pass turns a
// system whose language is not Japanese to English.
TEST(RunGame, StartUpKeepsTheLanguageTheBasicDataChose) {
  const struct {
    const char* name;
    const char* locale;
    uint8_t gameLanguage;  // setting byte 20: 0 Japanese, else English
    int32_t startLanguage;
    int32_t passLanguage;
  } cases[] = {
      {"a Japanese game on an English system", "en_US.UTF-8", 0, 0, 1},
      {"a Japanese game on a system without a language", "C.UTF-8", 0, 0, 1},
      {"a Japanese game on a Japanese system", "ja_JP.UTF-8", 0, 0, 0},
      {"an English game on a Japanese system", "ja_JP.UTF-8", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TestGame game = MakeEndingGame();
    game.gameDat.settings[20] = c.gameLanguage;
    WriteGameFiles(folder.Utf8(), BuildTestGameFiles(game));
    folder.Write("Game.ini", "Start=1\n");  // the previous start did not finish
    const ChildRun child = RunInChild([&](std::string& report) {
      ::setenv("LC_ALL", c.locale, 1);
      PlatformHeadlessClearMessageBoxes();
      ConstructProgramGlobals();
      InstallShellServices();
      std::unique_ptr<Game_Scene> scene;
      if (!StartUp({folder.Utf8()}, scene)) return 1;
      std::ostringstream out;
      out << "start=" << gMessageLanguage.load() << "\n";
      for (const HeadlessMessageBox& box : PlatformHeadlessMessageBoxes())
        out << "box=" << BoxLine(box.caption, box.text) << "\n";
      bool firstPass = true;
      RunOuterLoopPass(firstPass);
      out << "pass=" << gMessageLanguage.load() << "\n";
      report = out.str();
      return 0;
    });
    ASSERT_TRUE(child.exited) << child.errors;
    ASSERT_EQ(child.status, 0) << child.errors;
    EXPECT_EQ(child.report, "start=" + std::to_string(c.startLanguage) + "\nbox=" + BootFailureBox(c.startLanguage) +
                                "\npass=" + std::to_string(c.passLanguage) + "\n");
    // Written at start-up (Start=1, then Start=0 once it is through); the
    // start forced a window.
    EXPECT_EQ(ReadText(folder, "Game.ini"), ExpectedGameIni(0, 0, 1, c.startLanguage));
  }
}

TEST(RunGame, MissingDataFolderStopsWithItsMessageAndWritesNothing) {
  const struct {
    const char* locale;
    int32_t language;
    const char* gameIni;  // nullptr: none
  } cases[] = {{"C.UTF-8", 1, "FrameSkip=1\nProxy=NO\n"},
               {"ja_JP.UTF-8", 0, "FrameSkip=1\nProxy=NO\n"},
               {"C.UTF-8", 1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.gameIni ? " with Game.ini" : " without Game.ini"));
    TempFolder folder;
    if (c.gameIni) folder.Write("Game.ini", c.gameIni);
    const RunResult run = RunPlayer({folder.Utf8()}, kFrameLimit, c.locale, "", folder.Utf8());
    ASSERT_TRUE(run.child.exited);
    EXPECT_EQ(run.child.status, 1);
    ASSERT_EQ(run.boxes.size(), 1u) << run.child.report;
    const std::string text = FormatText(
        Message("以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s", c.language),
        {folder.Utf8() + "Data/"});
    EXPECT_EQ(run.boxes[0], BoxLine("Error!", text));
    // A folder without a game keeps its Game.ini as it was, or gets none.
    if (c.gameIni) {
      EXPECT_EQ(ReadText(folder, "Game.ini"), c.gameIni);
    } else {
      EXPECT_FALSE(folder.Exists("Game.ini"));
    }
  }
}

// Every file and folder under `folder`, with the files' bytes.
std::map<std::string, std::string> Contents(const TempFolder& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    const std::string name = std::filesystem::relative(entry.path(), folder.path()).string();
    contents[name] = entry.is_directory() ? "(folder)" : ReadText(folder, name);
  }
  return contents;
}

// A data folder with nothing in it: the start fails (no basic data, no
// databases) after it wrote Game.ini while the platform started, and leaves
// the folder as it found it.
TEST(RunGame, AStartThatFailsLeavesTheGameFolderAsItFoundIt) {
  for (const char* gameIni : {static_cast<const char*>(nullptr), "FrameSkip=1\nProxy=NO\n"}) {
    SCOPED_TRACE(gameIni ? "with Game.ini" : "without Game.ini");
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "Data");
    if (gameIni) folder.Write("Game.ini", gameIni);
    const std::map<std::string, std::string> before = Contents(folder);
    const RunResult run = RunPlayer({folder.Utf8()});
    ASSERT_TRUE(run.child.exited);
    EXPECT_EQ(run.child.status, 1);
    EXPECT_FALSE(run.boxes.empty());
    EXPECT_EQ(Contents(folder), before);
  }
}

TEST(RunGame, AGameWordNamingNoGameIsNamedInItsOwnMessage) {
  TempFolder folder;
  folder.Write("Work/notes.txt", "not a game");
  const std::string missing = "The following game folder or archive could not be found, abort startup.\r\n\r\n %s";
  const std::string notAGame =
      "The following file is neither a game folder nor a .varn archive, abort startup.\r\n\r\n %s";
  const struct {
    std::string word;
    std::string format;
  } cases[] = {
      {folder.Utf8() + "no/such/game", missing},
      {"NoSuchGame", missing},  // a bare name, relative to the current folder
      {"Test_Of_Main/Data.varn", missing},
      {"notes.txt", notAGame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const RunResult run = RunPlayer({"Test_Of_Main", c.word}, kFrameLimit, "C.UTF-8", "", folder.Utf8() + "Work");
    ASSERT_TRUE(run.child.exited);
    EXPECT_EQ(run.child.status, 1);
    ASSERT_EQ(run.boxes.size(), 1u) << run.child.report;
    EXPECT_EQ(run.boxes[0], BoxLine("Error!", FormatText(c.format, {c.word})));
    // Nothing written: neither in the current folder nor beside it.
    EXPECT_FALSE(folder.Exists("Work/Game.ini"));
    EXPECT_FALSE(folder.Exists("Game.ini"));
    EXPECT_EQ(run.Number("frames"), 0);
  }
}

TEST(RunGame, TheGameIsNamedByItsFolderOrItsArchiveRelativeOrAbsolute) {
  const struct {
    const char* name;
    const char* archive;                 // the archive's name in Games/Hero, or nullptr for a folder
    std::vector<std::string> arguments;  // "<root>" stands for the temporary folder
    const char* from;                    // the current folder, under the temporary folder
  } cases[] = {
      {"a relative folder", nullptr, {"Games/Hero"}, ""},
      {"a relative folder from within", nullptr, {".."}, "Games/Hero/Out"},
      {"an absolute folder", nullptr, {"<root>Games/Hero"}, "Games"},
      {"a relative archive", "Data.varn", {"Hero/Data.varn"}, "Games"},
      {"an absolute archive in test play", "Data.varn", {"Test_Of_Main", "<root>Games/Hero/Data.varn"}, ""},
      {"an archive and the same data folder", "Data.varn", {"Hero/Data.varn", "-f", "Data"}, "Games"},
      {"an archive of another name", "Story.varn", {"Hero/Story.varn"}, "Games"},
      {"an archive named from within its folder", "Data.varn", {"Data.varn"}, "Games/Hero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::vector<GameFile> files = BuildTestGameFiles(MakeEndingGame());
    if (c.archive) {
      ArchiveWriter writer;
      for (const GameFile& file : files) writer.AddFile(file.first, file.second);
      folder.Write(std::string("Games/Hero/") + c.archive, writer.Build());
    } else {
      WriteGameFiles(folder.Utf8() + "Games/Hero/", files);
    }
    std::filesystem::create_directories(folder.path() / "Games/Hero/Out");
    std::vector<std::string> arguments = c.arguments;
    for (std::string& word : arguments) {
      if (word.rfind("<root>", 0) == 0) word = folder.Utf8() + word.substr(6);
    }
    const RunResult run = RunPlayer(arguments, kFrameLimit, "C.UTF-8", "", folder.Utf8() + c.from);
    ExpectOrderlyEnd(run);
    EXPECT_EQ(ReadText(folder, "Games/Hero/Out/result.txt"), "Finished");
    EXPECT_EQ(ReadText(folder, "Games/Hero/Game.ini"), ExpectedGameIni(0));
  }
}

TEST(RunGame, AnArchiveAndADifferentDataFolderAreNotBothUsed) {
  TempFolder folder;
  ArchiveWriter writer;
  for (const GameFile& file : BuildTestGameFiles(MakeEndingGame())) writer.AddFile(file.first, file.second);
  folder.Write("Hero/Data.varn", writer.Build());
  const RunResult run = RunPlayer({"Hero/Data.varn", "-f", "Other"}, kFrameLimit, "C.UTF-8", "", folder.Utf8());
  ASSERT_TRUE(run.child.exited);
  EXPECT_EQ(run.child.status, 1);
  ASSERT_EQ(run.boxes.size(), 1u) << run.child.report;
  EXPECT_EQ(
      run.boxes[0],
      BoxLine("Error!", "The archive Hero/Data.varn and \"-f Other\" name two different data folders, abort startup."));
  EXPECT_FALSE(folder.Exists("Hero/Game.ini"));
}

TEST(RunGame, UnusableArchivesStopWithTheirMessage) {
  const std::string unknown =
      "以下の暗号化データは、現在の Game.exe "
      "では\r\n動作させられない未知のバージョンのため読み込めません。\r\n起動を中断"
      "します。\r\n\r\n %s";
  const std::string mixed =
      "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデータを読み込むことはで"
      "きません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s";
  const std::string unreadable = "以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s";
  const std::string tooOld =
      "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起動を中止します"
      "。"
      "\r\n\r\n %s";
  auto archive = [](uint32_t kind) {
    ArchiveWriterOptions options;
    options.kind = kind;
    ArchiveWriter writer(options);
    writer.AddFile("x.txt", std::string_view("x"));
    return writer.Build();
  };
  TempFolder folder;
  const std::string root = folder.Utf8();
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string format;
    std::vector<std::string> args;
  } cases[] = {
      {"an archive of another kind", {{"Data.varn", archive(7)}}, unreadable, {root + "Data.varn"}},
      {"no archive at all", {{"Data.varn", {'n', 'o', 'p', 'e'}}}, tooOld, {root + "Data.varn"}},
      {"an unknown kind in the data folder", {{"Data/A.varn", archive(7)}}, unknown, {"Data/A.varn"}},
      {"two kinds in the data folder",
       {{"Data/A.varn", archive(0)}, {"Data/B.varn", archive(300)}},
       mixed,
       {"Data/A.varn", "Data/B.varn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());
    for (const auto& [file, bytes] : c.files) folder.Write(file, bytes);
    const RunResult run = RunPlayer({root});
    ASSERT_TRUE(run.child.exited);
    EXPECT_EQ(run.child.status, 1);
    ASSERT_EQ(run.boxes.size(), 1u) << run.child.report;
    std::vector<FormatArg> args(c.args.begin(), c.args.end());
    EXPECT_EQ(run.boxes[0], BoxLine("Error!", FormatText(Message(c.format, 1), args)));
    // Data that cannot be played is no game: nothing is written.
    EXPECT_FALSE(folder.Exists("Game.ini"));
  }
}

TEST(RunGame, DamagedCommonEventsEndWithTheLoadersMessage) {
  TempFolder folder;
  std::vector<GameFile> files = BuildTestGameFiles(MakeEndingGame());
  for (GameFile& file : files) {
    if (file.first == "BasicData/CommonEvent.dat") file.second.resize(file.second.size() / 2);
  }
  WriteGameFiles(folder.Utf8(), files);
  const RunResult run = RunPlayer({folder.Utf8()});
  ASSERT_TRUE(run.child.exited) << run.child.errors;
  EXPECT_NE(run.child.status, 0);
  ASSERT_FALSE(run.boxes.empty()) << run.child.report;
  EXPECT_NE(run.boxes.back().find("CommonEvent.dat"), std::string::npos) << run.boxes.back();
  EXPECT_EQ(run.Number("frames"), 0);
  // The game never ran: a failed start, which writes nothing.
  EXPECT_FALSE(folder.Exists("Game.ini"));
}

// In test play, "Game_PosErrorStop.txt" in the game folder turns the
// warning about off-map positions off; without it the warning is shown and
// logged.
TEST(RunGame, PositionErrorStopFileTurnsTheOffMapWarningOff) {
  for (const bool stopFile : {false, true}) {
    SCOPED_TRACE(stopFile);
    TestGame game = MakeEndingGame();
    // The cell (999, 0) lies far off the map; V2 := the event standing there.
    std::vector<EventCommand>& starter = game.commonEvents.back().commands;
    starter.insert(starter.begin(), MakeCommand(124, {kVar2, 0x2000 | (1 << 16), 999, 0}));
    TempFolder folder;
    WriteGameFiles(folder.Utf8(), BuildTestGameFiles(game));
    if (stopFile) folder.Write("Game_PosErrorStop.txt", "");
    const RunResult run = RunPlayer({folder.Utf8(), "Test_Of_Main"});
    ExpectOrderlyEnd(run);
    EXPECT_EQ(run.Number("V2"), -1);
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? ReadText(folder, "Game_ErrorLog.txt") : "";
    EXPECT_EQ(log.find("X 999 Y 0") != std::string::npos, !stopFile) << log;
  }
}

// Games made with any 3.x version of the authoring tool start without a
// warning, and a game that checks the version it runs under (system
// variable 115) sees that of the newest tool it plays. A later major
// version is warned about, in the player's own words.
TEST(RunGame, TheToolVersionsOfTheWholeThreeLinePlayWithoutAWarning) {
  const struct {
    int16_t dataVersion;
    bool warned;
  } cases[] = {{300, false}, {330, false}, {399, false}, {400, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataVersion);
    TempFolder folder;
    TestGame game = MakeEndingGame();
    game.gameDat.values[GameBasicData::kEditorVersion] = c.dataVersion;
    WriteGameFiles(folder.Utf8(), BuildTestGameFiles(game));
    const RunResult run = RunPlayer({folder.Utf8()});
    ASSERT_TRUE(run.child.exited) << run.child.errors;
    EXPECT_EQ(run.child.status, 0) << run.child.errors;
    EXPECT_EQ(run.Number("system115"), 399);
    if (!c.warned) {
      EXPECT_TRUE(run.boxes.empty()) << run.child.report;
      continue;
    }
    ASSERT_EQ(run.boxes.size(), 1u) << run.child.report;
    // The game's messages are Japanese: the data's version, then the newest
    // the player plays.
    EXPECT_NE(run.boxes[0].find(":4.00\\nvarn-player が対応するバージョン:3.99 まで"), std::string::npos)
        << run.boxes[0];
    EXPECT_EQ(run.boxes[0].find("Game.exe"), std::string::npos);
  }
}

// The exit status tells a script how the run ended: 1 when the player ended
// the game because of an error it reported, 0 when the game ended itself,
// also after errors the game plays on from.
TEST(RunGame, AnErrorThatEndsTheGameEndsTheRunWithStatusOne) {
  const struct {
    const char* name;
    const char* damagedFile;  // cut to half its size
    bool missingPicture;      // the game shows a picture whose file is not there
    int status;
    const char* said;  // in the last box, or the error log
  } cases[] = {
      {"a map that cannot be loaded", "MapData/Start.mps", false, 1, "Map Data"},
      {"a damaged database, played on", "BasicData/DataBase.dat", false, 0, "DataBase"},
      {"a missing picture, played on", nullptr, true, 0, "missing.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TestGame game = MakeEndingGame();
    if (c.missingPicture) {
      std::vector<EventCommand>& starter = game.commonEvents.back().commands;
      starter.insert(starter.begin(),
                     MakeCommand(150, {0, 1, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0}, {"Picture/missing.png"}));
    }
    std::vector<GameFile> files = BuildTestGameFiles(game);
    for (GameFile& file : files) {
      if (c.damagedFile && file.first == c.damagedFile) file.second.resize(file.second.size() / 2);
    }
    WriteGameFiles(folder.Utf8(), files);
    const RunResult run = RunPlayer({folder.Utf8()});
    ASSERT_TRUE(run.child.exited) << run.child.errors;
    EXPECT_EQ(run.child.status, c.status) << run.child.report;
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? ReadText(folder, "Game_ErrorLog.txt") : "";
    const std::string boxes = run.boxes.empty() ? "" : run.boxes.back();
    EXPECT_NE((boxes + log).find(c.said), std::string::npos) << run.child.report << log;
    // The game ran: Game.ini is written as after any run.
    EXPECT_EQ(ReadText(folder, "Game.ini"), ExpectedGameIni(0));
    if (c.status == 0) {
      EXPECT_EQ(run.Number("V1"), 12);
    }
  }
}

TEST(RunGame, ScreenAndFrameSpeedFromTheBasicData) {
  const struct {
    const char* name;
    uint8_t cell, snap, fps;
    int16_t width, height;
    int64_t drawWidth, drawHeight, scale, tile, speed;
  } cases[] = {
      {"16-pixel cells give 320 x 240, drawn doubled", 16, 0, 60, 640, 480, 640, 480, 2, 16, 1},
      {"48-pixel cells give 960 x 720", 48, 0, 30, 640, 480, 960, 720, 1, 48, 2},
      {"snapped to the nearest standard size", 32, 1, 60, 1000, 700, 960, 720, 1, 32, 1},
      {"an unknown cell size keeps 32; 0 frames per second count as 1", 20, 1, 0, 800, 600, 800, 600, 1, 32, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TestGame game = MakeEndingGame();
    game.gameDat.settings[GameBasicData::kTileSize] = c.cell;
    game.gameDat.settings[GameBasicData::kFrameRate] = c.fps;
    game.gameDat.settings[GameBasicData::kSnapScreenSize] = c.snap;
    game.gameDat.values[GameBasicData::kScreenWidth] = c.width;
    game.gameDat.values[GameBasicData::kScreenHeight] = c.height;
    WriteGameFiles(folder.Utf8(), BuildTestGameFiles(game));
    const RunResult run = RunPlayer({folder.Utf8()});
    ASSERT_TRUE(run.child.exited) << run.child.errors;
    EXPECT_EQ(run.Number("width"), c.drawWidth);
    EXPECT_EQ(run.Number("height"), c.drawHeight);
    EXPECT_EQ(run.Number("scale"), c.scale);
    EXPECT_EQ(run.Number("tile"), c.tile);
    EXPECT_EQ(run.Number("speed"), c.speed);
  }
}

TEST(RunGame, ResetsToTheTitleRebuildTheGameAndTheRunGoesOn) {
  TempFolder folder;
  TestGame game = MakeTestGame();
  CommonEvent resetter;
  resetter.condition = (2 << 4) | 1;
  resetter.conditionVariable = kVar0;
  resetter.commands = CommandBuilder().Add(121, {kVar0, 1, 0, 0}).Add(174).Add(0).Commands();
  game.commonEvents.push_back(resetter);
  WriteGameFiles(folder.Utf8(), BuildTestGameFiles(game));
  const RunResult run = RunPlayer({folder.Utf8()}, 40);
  ASSERT_TRUE(run.child.exited) << run.child.errors;
  EXPECT_EQ(run.child.status, 0) << run.child.errors;
  EXPECT_EQ(run.Number("frames"), 40);
  EXPECT_EQ(ReadText(folder, "Game.ini"), ExpectedGameIni(0));
}

TEST(RunGame, TheDemoGamePlaysWithoutErrors) {
  TempFolder folder;
  std::filesystem::copy(std::filesystem::path(DemoGameDir()) / "Data", folder.path() / "Data",
                        std::filesystem::copy_options::recursive);
  // The greeting and its choice are answered with Space (the first choice),
  // the message that follows with Space again.
  const RunResult run = RunPlayer({folder.Utf8()}, 460, "C.UTF-8", "300 tap SPACE\n400 tap SPACE\n");
  ASSERT_TRUE(run.child.exited) << run.child.errors;
  EXPECT_EQ(run.child.status, 0) << run.child.errors;
  EXPECT_EQ(run.Number("frames"), 460);
  // The opening ran once.
  EXPECT_EQ(run.Number("V1"), 1);
  EXPECT_TRUE(run.boxes.empty()) << run.child.report;
  EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << ReadText(folder, "Game_ErrorLog.txt");
}

}  // namespace
