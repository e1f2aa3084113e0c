// tools/play is a newcomer's first command: it sets up, builds and plays the
// demo. Its first run lasts as long as its build, so it builds what playing
// needs and nothing more: the player and the demo game, neither the tests
// nor the benchmarks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A `cmake` that builds nothing: it writes down the arguments of each build
// and leaves a player behind that writes down its own.
constexpr const char* kRecordingCmake = R"(#!/bin/sh
case "$1" in
  --build)
    echo "$@" >> "$(dirname "$0")/../builds.txt"
    printf '#!/bin/sh\necho "$@" > "%s/played.txt"\n' "$2" > "$2/varn-player"
    chmod +x "$2/varn-player" ;;
  *)  # cmake -S ROOT -B DIR -G Ninja ...
    mkdir -p "$4" && : > "$4/build.ninja" ;;
esac
)";

std::string ReadText(const TempFolder& folder, const std::string& name) {
  if (!folder.Exists(name)) return "";
  const std::vector<uint8_t> bytes = folder.Read(name);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(PlayScript, BuildsOnlyThePlayerAndTheDemoGameThenPlaysTheDemo) {
  // The scripts as they are, in a folder of their own, with nothing to
  // install and the recording cmake first on the PATH.
  TempFolder root;
  const fs::path tools = fs::path(TestSourceDir()).parent_path() / "tools";
  fs::create_directories(root.path() / "tools");
  for (const char* script : {"play", "build", "setup"}) fs::copy_file(tools / script, root.path() / "tools" / script);
  root.Write("tools/packages.txt", std::string_view(""));
  root.Write("bin/cmake", std::string_view(kRecordingCmake));
  fs::permissions(root.path() / "bin/cmake", fs::perms::owner_all);

  const ProgramRun play =
      RunProgramFile("/bin/bash", {(root.path() / "tools/play").string(), "Test_Of_Main"},
                     {"PATH=" + (root.path() / "bin").string() + ":/usr/bin:/bin", "VARN_JOBS=1"}, root.Utf8());
  ASSERT_TRUE(play.exited) << play.errors;
  ASSERT_EQ(play.status, 0) << play.errors;
  const std::string build = (root.path() / "build").string();
  EXPECT_EQ(ReadText(root, "build/played.txt"), build + "/demo Test_Of_Main\n");

  const std::vector<std::string> words = Words(ReadText(root, "builds.txt"));
  ASSERT_GE(words.size(), 2u) << "no build";
  EXPECT_EQ(words[1], build);
  std::vector<std::string> targets;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "--target") continue;
    targets.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
  }
  ASSERT_FALSE(targets.empty()) << "no targets named: the whole tree is built";

  // What those targets build from nothing, as Ninja plans it: in this very
  // build folder when Ninja's, else (a build with CMake's default generator)
  // in a Ninja configuration of its own of the same sources.
  std::string buildFolder = fs::path(PlayerProgramPath()).parent_path().string();
  TempFolder scratch;
  if (!fs::exists(fs::path(buildFolder) / "build.ninja")) {
    if (std::system("command -v ninja > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ninja to plan the build with";
    const std::string source = fs::path(TestSourceDir()).parent_path().string();
    buildFolder = (scratch.path() / "build").string();
    const ProgramRun configure = RunProgramFile(
        "/bin/sh", {"-c", "cmake -S '" + source + "' -B '" + buildFolder + "' -G Ninja"}, {}, scratch.Utf8(), 300.0);
    ASSERT_TRUE(configure.exited);
    ASSERT_EQ(configure.status, 0) << configure.output << configure.errors;
  }
  std::string command = "ninja -C '" + buildFolder + "' -t commands";
  for (const std::string& target : targets) command += " '" + target + "'";
  const ProgramRun plan = RunProgramFile("/bin/sh", {"-c", command}, {}, buildFolder);
  ASSERT_TRUE(plan.exited);
  ASSERT_EQ(plan.status, 0) << plan.errors;
  EXPECT_NE(plan.output.find("-o varn-player "), std::string::npos) << "the player is not built";
  EXPECT_NE(plan.output.find("varn_make_demo " + buildFolder + "/demo"), std::string::npos)
      << "the demo is not written";
  EXPECT_EQ(plan.output.find("-o varn_tests "), std::string::npos) << "the tests are built";
  EXPECT_EQ(plan.output.find("-o varn_bench "), std::string::npos) << "the benchmarks are built";
}

}  // namespace
