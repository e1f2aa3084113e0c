// What the player loads before it shows a game's first frame. A game that
// shows no movie, plays no MIDI and downloads nothing loads none of their
// libraries, a headless run loads none of the window back end's, and a
// window on an X server without direct rendering sets no OpenGL up (its
// rasteriser would run on the CPU, and loading it costs more than the rest
// of the start). The dynamic loader names every library it opens when
// LD_DEBUG=files asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "support/writers/test_game_writer.h"

namespace {

// The libraries the loader opened, as it names them ("libcurl.so.4").
std::vector<std::string> OpenedLibraries(const std::string& loaderLines) {
  std::vector<std::string> names;
  const std::string key = "file=";
  for (size_t at = loaderLines.find(key); at != std::string::npos; at = loaderLines.find(key, at)) {
    at += key.size();
    const size_t end = loaderLines.find_first_of(" \t\n", at);
    names.push_back(loaderLines.substr(at, end - at));
  }
  return names;
}

ProgramRun RunGameLoggingLibraries(const std::vector<std::string>& environment) {
  TempFolder folder;
  WriteGameFiles(folder.Utf8() + "Game/", BuildTestGameFiles(MakeTestGame()));
  std::vector<std::string> changes = environment;
  changes.push_back("LD_DEBUG=files");
  changes.push_back("VARN_FRAMES=2");
  // The display libraries' own allocations are not this test's matter
  // under the sanitizers.
  const char* asan = std::getenv("ASAN_OPTIONS");
  changes.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  return RunProgramFile(PlayerProgramPath(), {"Game"}, changes, folder.Utf8());
}

}  // namespace

TEST(PlayerStartUp, LibrariesNoGameAskedForAreNotLoaded) {
  // Movies, the download, the MIDI synthesiser and TIFF images are loaded
  // when a game first uses them; OpenGL only where a GPU may render; the
  // window back end's libraries when it is chosen.
  const std::vector<std::string> unasked = {"libavformat", "libavcodec",    "libswscale", "libswresample",
                                            "libcurl",     "libfluidsynth", "libtiff"};
  const std::vector<std::string> software = {"libGLX_mesa", "swrast_dri", "libLLVM"};
  VirtualDisplay display(VirtualDisplay::Private{});
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> notLoaded;
  };
  // Headless, no window: the window back end's libraries stay unloaded too,
  // and WAV sound's (the sound server's client library brings it with a
  // window).
  std::vector<std::string> headless = unasked;
  headless.insert(headless.end(), {"libSDL2", "libX11", "libasound", "libpulse", "libwayland", "libsndfile"});
  std::vector<Case> cases = {{"headless", {"VARN_BACKEND=headless"}, headless}};
  if (display.Ready()) {
    std::vector<std::string> both = unasked;
    both.insert(both.end(), software.begin(), software.end());
    cases.push_back({"a window on a virtual X server",
                     {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY", "VARN_BACKEND", "SDL_VIDEODRIVER",
                      "SDL_AUDIODRIVER=alsa", "AUDIODEV=varn_no_such_device"},
                     both});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunGameLoggingLibraries(c.environment);
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.errors.substr(run.errors.size() > 4000 ? run.errors.size() - 4000 : 0);
    const std::vector<std::string> opened = OpenedLibraries(run.errors);
    ASSERT_FALSE(opened.empty()) << "the loader named no library";
    for (const std::string& library : opened)
      for (const std::string& unwanted : c.notLoaded)
        EXPECT_EQ(library.find(unwanted), std::string::npos) << library << " was loaded";
  }
}
