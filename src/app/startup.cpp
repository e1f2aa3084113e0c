#include "app/startup.h"

#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/debug_window.h"
#include "app/environment_settings.h"
#include "app/game_ini.h"
#include "app/game_scene.h"
#include "app/graphics_reload.h"
#include "app/program_globals.h"
#include "app/startup_files.h"
#include "app/startup_text.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "catalogue/player_text.h"
#include "data/database/database_indexes.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/stream_functions.h"
#include "data/game_data/game_basic_data.h"
#include "platform/backends/desktop.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/text/fonts.h"
#include "sound/midi_library.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace fs = std::filesystem;

namespace {

void LogLine(std::string_view japanese) {
  if (gTestPlay) PlatformWriteLog(GetMessageText(japanese));
}

// One line of the player's own on standard error (and in the log), where a
// message box would wait for a window that is not there.
void SayWithoutBox(const std::string& text) {
  PlatformPrintLine(text);
  PlatformWriteLog(text + "\n");
}

void ShowBox(std::string_view japaneseText, std::string_view japaneseCaption) {
  PlatformMessageBox(GetMessageText(japaneseText), GetMessageText(japaneseCaption));
}

bool FileExists(const std::string& path) {
  std::error_code error;
  const std::optional<std::string> real = ResolveExistingPath(path);
  return real && fs::is_regular_file(fs::path(*real), error);
}

// The screen from the basic data (the cell size, the screen size and its
// snapping, the window settings).
void SetScreen() {
  const int32_t cell = gGameBasicData.TileSize();
  if (cell == 48 || cell == 40 || cell == 32 || cell == 16) gTileSize = cell;
  const ScreenSize size = ChooseScreenSize(gGameBasicData.ScreenWidth(), gGameBasicData.ScreenHeight(),
                                           gGameBasicData.SnapScreenSize() >= 1);
  gPixelScale = size.scale;
  gScreenWidth = size.drawWidth;
  gScreenHeight = size.drawHeight;
  gGameBasicData.TurnOnOptionSwitches();
  PlatformSetScreenMode(gScreenWidth, gScreenHeight, 32, 60);
  PlatformSetWindowResizable(1, 1);
  PlatformSetScreenScalingMode(gGameBasicData.SmoothScaling() == 1 ? 0 : 1, 0);
}

void DeleteErrorLog() {
  const std::optional<std::string> real = ResolveExistingPath(gGameFolder + "Game_ErrorLog.txt");
  if (!real) return;
  std::error_code error;
  fs::remove(fs::path(*real), error);
  InvalidateFolderListing(gGameFolder);
}

}  // namespace

std::string VersionLine() {
  return FormatText("varn-player %d.%02d (plays games made with versions up to %d.%02d of the authoring tool)",
                    {kPlayerRelease / 100, kPlayerRelease % 100, kPlaysToolVersion / 100, kPlaysToolVersion % 100});
}

void SetStartupTitle(int32_t stage) {
  PlatformSetWindowTitleUtf8(StartupTitleText(stage));
  if (stage >= 0) PlatformProcessMessages();
}

bool StartUp(const std::vector<std::string>& arguments, std::unique_ptr<Game_Scene>& scene) {
  // Start-up here skips the steps that have no meaning outside Windows: the
  // character code, the input, graphics and Direct3D choices, alpha files,
  // the transparent colour, the resource icon and the message hook's result,
  // and the display count, window handle and refresh rate nothing reads.
  // A quit signal (Ctrl-C, kill) ends the start after the step it came in,
  // whether a box of that step waited for it or not: a failed start, which
  // leaves the game folder as it found it.

  // The command line.
  gCommandLine = JoinCommandLine(arguments);
  gCommandArguments = arguments;
  gTestPlay = 0;
  gProgramVersion = kPlaysToolVersion;
  // The value was checked before the start (EnvironmentProblem).
  gFrameLimit = ParseFrameLimit(PlatformSetting("VARN_FRAMES")).value_or(0);
  const std::vector<std::string> words = CommandWordsFromArguments(arguments);
  const CommandLineOptions options = ReadCommandWords(words);
  gTestPlay = options.testPlay;
  if (options.dataFolderNamed) gDataFolderName = options.dataFolderName;

  // The platform's settings and the message language.
  PlatformSetLogEnabled(gTestPlay);
  gMessageLanguage = SystemLanguageName() == "Japanese" ? 0 : 1;
  LogLine("Main 初期化開始\n");

  // The folders. A game word that names no game ends the start at
  // once, and nothing is written.
  const std::string gameWord = ReadCommandLine(arguments).gameWord;
  const NamedGame game = FindNamedGame(gameWord);
  if (game.kind == NamedGame::Kind::Missing || game.kind == NamedGame::Kind::NotAGame) {
    const char* format =
        game.kind == NamedGame::Kind::Missing
            ? PlayerText(
                  "以下のゲームフォルダまたはアーカイブが見つかりませんでした、起動を中止します。"
                  "\r\n\r\n %s",
                  "The following game folder or archive could not be found, abort startup.\r\n\r\n %s")
            : PlayerText(
                  "以下のファイルはゲームフォルダでも .varn アーカイブでもありません、起動を中止します。"
                  "\r\n\r\n %s",
                  "The following file is neither a game folder nor a .varn archive, abort startup."
                  "\r\n\r\n %s");
    PlatformMessageBox(FormatText(format, {gameWord}), "Error!");
    return false;
  }
  if (game.kind == NamedGame::Kind::Archive) {
    // The archive stands for the data folder; a different "-f" names another.
    if (options.dataFolderNamed && FoldAsciiCase(options.dataFolderName) != FoldAsciiCase(game.dataFolderName)) {
      const char* format =
          PlayerText("アーカイブ %s と「-f %s」が別々のデータフォルダを指しています、起動を中止します。",
                     "The archive %s and \"-f %s\" name two different data folders, abort startup.");
      const std::string named = options.dataFolderName.substr(0, options.dataFolderName.size() - 1);
      PlatformMessageBox(FormatText(format, {gameWord, named}), "Error!");
      return false;
    }
    gDataFolderName = game.dataFolderName;
  }
  SetGameFolder(game.gameFolder);
  if (gTestPlay && FileExists(gGameFolder + "Game_PosErrorStop.txt")) gTestOptions |= 1;
  const std::string basicDataPath = gGameFolder + gDataFolderName + "BasicData/" + "Game.dat";

  // Archives.
  SetUseArchive(1);
  ApplyDownloadedData();
  if (!ProbeGameData() || PlatformQuitSignalArrived()) return false;

  // The basic data.
  gGameBasicData.Load(basicDataPath, 1);
  PlatformSetOldVolumeCurve(gDataVersion <= 210);
  // The basic data chose the message language, and it holds for the rest of
  // start-up; the outer loop's first pass turns a system whose language is
  // not Japanese to English.
  gSystemLanguageName = SystemLanguageName();
  PlatformSetRunInBackground(1);
  gMidiLoaded = 1;
  gGameBasicData.RaiseStartupSettings();
  LogLine("ゲーム基本情報ファイル読み込み完了\n");
  if (PlatformQuitSignalArrived()) return false;

  // A window back end without a display ends here, before Game.ini is
  // written, with one line that says how to run without a window.
  if (const std::string problem = PlatformWindowProblem(); !problem.empty()) {
    SayWithoutBox(
        FormatText(PlayerText("ウィンドウを開けません（%s）。VARN_BACKEND=headless でウィンドウなしで動かせます。",
                              "no window can be opened (%s); VARN_BACKEND=headless runs the game without one."),
                   {problem}));
    return false;
  }

  // The screen, the frame speed and Game.ini.
  SetScreen();
  gFrameSpeed = 60 / std::max<int32_t>(1, gGameBasicData.FrameRate());
  gGameSystem.Reset();
  int32_t startFlag = 1;
  ReadGameIni(&startFlag, &gSoftModeFlag, &gWindowModeFlag, &gSEandBGM, &gFrameSkipSetting);

  // Display and window.
  PlatformSetDisplayIndex(gDisplayNumber > 0 ? gDisplayNumber - 1 : -1);
  RecordMonitorRect();
  PlatformSetWindowed(gWindowModeFlag == 1);
  if (startFlag == 1) {
    gWindowModeFlag = 1;
    PlatformSetWindowed(1);
    ShowBox(
        "前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下のどちらかをお試しく"
        "ださい。\r\n\r\n-「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」にする。\r\n\r\n- また"
        "は「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。",
        "起動中です、初期化処理を行っています");
    if (PlatformQuitSignalArrived()) return false;
  }
  // Start=1 until start-up is through; the user's frame skip is kept.
  if (gSoftModeFlag != 1) WriteGameIni(1, gFrameSkipSetting);
  PlatformSetWindowStyle(7);
  SetStartupTitle(-1);
  PlatformSetWindowScale(1.0, -1.0);

  // The platform.
  if (PlatformInit() == -1) {
    SayWithoutBox(
        PlayerText("ゲームのウィンドウを開けませんでした。VARN_BACKEND=headless でウィンドウなしで動かせます。",
                   "the game's window could not be opened; VARN_BACKEND=headless runs the game without one."));
    WriteGameIni(0, gFrameSkipSetting);
    return false;
  }
  // Without an audio device the game goes on silently, and says why once.
  if (const std::string problem = PlatformOpenSoundOutput(); !problem.empty()) {
    SayWithoutBox(FormatText(PlayerText("音声デバイスがありません（%s）。ゲームは音なしで動きます。",
                                        "there is no audio device (%s); the game plays without sound."),
                             {problem}));
  }
  if (PlatformQuitSignalArrived()) return false;
  SetStartupTitle(0);
  // fontconfig reads its configuration and font caches during the waits,
  // before the first font is looked up. Not earlier: the window's set-up
  // runs dearer (locked reads of the input method's files) while a second
  // thread runs.
  PlatformStartFontSetUp();
  for (int32_t i = 0; i < 11; ++i) PlatformWait(16);

  // Fonts, archives, the error log.
  RegisterPrivateFonts();
  PreloadArchives(PreloadBudget());
  PlatformSetWindowMessageHook(MainWindowHook);
  DeleteErrorLog();
  SetStartupTitle(1);

  // Debug window, MIDI, start finished.
  for (const std::string& word : words) {
    if (word.empty()) break;
    if (word == "Use_Debug_Window" && gWindowModeFlag != 0) OpenDebugWindow();
  }
  if (gGameBasicData.MidiWanted()) LoadMidiLibrary();
  if (PlatformQuitSignalArrived()) return false;
  WriteGameIni(0, gFrameSkipSetting);

  // Databases and the scene.
  LoadDatabases(false);
  BuildDatabaseNameIndexes();
  if (PlatformQuitSignalArrived()) return false;
  scene = std::make_unique<Game_Scene>();
  PlatformSetRestoreCallback(RestoreGraphics);
  LogLine("タイトル処理開始\n");
  return true;
}
