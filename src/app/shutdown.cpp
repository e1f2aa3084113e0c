#include "app/shutdown.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/debug_window.h"
#include "app/game_ini.h"
#include "app/program_globals.h"
#include "app/startup_files.h"
#include "data/archive/archive_file_access.h"
#include "data/files/game_paths.h"
#include "data/files/stream_functions.h"
#include "download/download_state.h"
#include "platform/backends/desktop.h"
#include "platform/open_file.h"
#include "platform/platform.h"
#include "sound/midi_library.h"
#include "state/game_system.h"
#include "state/shell_values.h"

int32_t FrameSkipToWrite() { return gFrameSkipApplied ? gGameSystem.frameSkipLevel : gFrameSkipSetting; }

bool StartFailed(int32_t exitCode) { return exitCode != 0 && !gGameStarted; }

namespace {

// What ShutdownGame and RestartGame release before the program ends.
void ReleaseForExit(int32_t exitCode) {
  if (gDebugWindowOpen) CloseDebugWindow();
  // The download worker stops before anything it might use is released.
  AbortDownload();
  for (const std::string& path : gPreloadedArchives) ReleaseArchive(path);
  gPreloadedArchives.clear();
  PlatformDeleteMaskScreen();
  PlatformDeleteAllImages(0);
  PlatformDeleteAllSoftImages();
  PlatformDeleteAllFonts();
  PlatformDeleteAllSounds(0);
  if (gMidiLoaded == 1) MidiClearSongs();
  // Game.ini is the found game's: a start that failed writes nothing (the
  // file start-up wrote while the platform started goes back as it was).
  if (StartFailed(exitCode)) {
    PutBackGameIniAsFound();
  } else if (gGameIniRead) {
    WriteGameIni(0, FrameSkipToWrite());
  }
  PlatformWait(100);
  // Fonts are removed under the names they were registered with.
  UnregisterPrivateFonts();
  ArchiveLayerEnd();
  PlatformEnd();
}

}  // namespace

std::vector<std::string> RestartCommand() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::vector<std::string> command{error ? std::string("varn-player") : self.string()};
  command.insert(command.end(), gCommandArguments.begin(), gCommandArguments.end());
  return command;
}

namespace {

class ShellExit final : public ProgramExit {
 public:
  [[noreturn]] void Shutdown(int32_t exitCode) override {
    ReleaseForExit(exitCode);
    // A sound file that could not be written whole (said when it failed)
    // makes the run a failed one for whoever asked for it.
    if (exitCode == 0 && !PlatformSoundFileProblem().empty()) exitCode = 1;
    EndProgram(exitCode);
  }
  [[noreturn]] void Restart() override {
    const std::vector<std::string> command = RestartCommand();
    ReleaseForExit(0);
    // The new program starts once this one has written Game.ini and let its
    // fonts go; a program that cannot be started leaves only the exit.
    PlatformStartProgram(command);
    EndProgram(0);
  }
};

ShellExit gShellExit;

}  // namespace

void InstallShellExit() { InstallProgramExit(&gShellExit); }
