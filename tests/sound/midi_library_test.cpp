#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "sound/midi_library.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/database.h"
#include "data/game_paths.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "sound/sound_manager.h"
#include "support/child_process.h"
#include "support/message_box_catcher.h"
#include "support/shell_values_guard.h"
#include "support/sound_files.h"
#include "support/sound_game.h"
#include "support/temp_folder.h"

namespace {

double Peak(int32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  PlatformMixSound(out.data(), frames);
  double peak = 0;
  for (float f : out) peak = std::max(peak, std::fabs(static_cast<double>(f)));
  return peak;
}

int32_t StatusState() {
  int32_t status[5] = {};
  GGS4GetPlayerStatus(status, 20);
  return status[0];
}

class MidiLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnloadMidiLibrary();
    PlatformDeleteAllSounds(0);
    gMidiLoaded = 1;
  }
  void TearDown() override {
    UnloadMidiLibrary();
    PlatformDeleteAllSounds(0);
    ::unsetenv("VARN_SOUNDFONT");
  }
  ShellValuesGuard shell_;
  MessageBoxCatcher boxes_;
};

}  // namespace

TEST_F(MidiLibraryTest, AOneNoteSongSoundsPausesAndStops) {
  LoadMidiLibrary();
  ASSERT_NE(GGS4Play, nullptr) << "no General MIDI SoundFont installed";
  EXPECT_EQ(gMidiLoaded, 1);
  EXPECT_TRUE(boxes_.Take().empty());
  const std::vector<uint8_t> song = OneNoteMidiFile(60, 110, 1920);
  ASSERT_EQ(GGS4AddListFromMemory(song.data(), static_cast<int32_t>(song.size()), 1, 3), 0);
  int32_t info[9] = {};
  ASSERT_EQ(GGS4GetSmfInformation(info, 36, 3), 0);
  EXPECT_EQ(info[2], 480);  // ticks a quarter
  EXPECT_EQ(GGS4GetSmfInformation(info, 36, 4), -1);

  EXPECT_EQ(StatusState(), 0);
  ASSERT_EQ(GGS4Play(1, 3, 0, 0, 0), 0);
  GGS4SetMasterVolume(0);
  EXPECT_GT(Peak(22050), 0.01);  // the note sounds
  EXPECT_EQ(StatusState(), 1);

  GGS4Pause();
  EXPECT_EQ(StatusState(), 2);
  EXPECT_EQ(Peak(4410), 0.0);
  GGS4Restart();
  EXPECT_GT(Peak(4410), 0.01);
  // The master volume: -127 is silent.
  GGS4SetMasterVolume(-127);
  EXPECT_EQ(Peak(4410), 0.0);
  GGS4SetMasterVolume(0);

  // A reset deletes every platform sound: the song's voice comes back.
  PlatformDeleteAllSounds(0);
  GGS4Play(1, 3, 500, 0, 12);
  EXPECT_GT(Peak(4410), 0.01);

  GGS4Stop(0);
  EXPECT_EQ(StatusState(), 0);
  EXPECT_EQ(Peak(4410), 0.0);
  GGS4DeleteListItem(3);
  EXPECT_EQ(GGS4Play(1, 3, 0, 0, 0), -1);
}

// The test harness runs whole games in forked children after the
// synthesiser was made in the parent: the child loads its SoundFont again and
// sounds (the loader's thread pool once left such a child waiting for ever).
TEST_F(MidiLibraryTest, AForkedChildLoadsTheSynthesiserAgain) {
  LoadMidiLibrary();
  ASSERT_NE(GGS4Play, nullptr) << "no General MIDI SoundFont installed";
  UnloadMidiLibrary();
  const ChildRun run = RunInChild([](std::string&) {
    ::alarm(30);
    LoadMidiLibrary();
    const std::vector<uint8_t> song = OneNoteMidiFile(60, 110, 1920);
    GGS4AddListFromMemory(song.data(), static_cast<int32_t>(song.size()), 1, 1);
    GGS4Play(1, 1, 0, 0, 0);
    return Peak(22050) > 0.01 ? 0 : 1;
  });
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
}

// The message says what MIDI needs here: a General MIDI SoundFont, where
// the player looked, how to name one and the Debian package that has one,
// in the message language; never a Windows library.
TEST_F(MidiLibraryTest, WithoutASoundFontTheGameGoesOnWithoutMidi) {
  const int32_t savedLanguage = gMessageLanguage;
  const struct {
    int32_t language;
    const char* withoutMidi;
  } cases[] = {{0, "MIDI再生なしで起動します。"}, {1, "The game starts without MIDI."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    gMessageLanguage = c.language;
    UnloadMidiLibrary();
    gMidiLoaded = 1;
    ::setenv("VARN_SOUNDFONT", "/nonexistent/none.sf2", 1);
    LoadMidiLibrary();
    EXPECT_EQ(gMidiLoaded, 0);
    EXPECT_EQ(GGS4Play, nullptr);
    const std::vector<HeadlessMessageBox> boxes = boxes_.Take();
    ASSERT_EQ(boxes.size(), 1u);
    const HeadlessMessageBox box = boxes[0];
    EXPECT_EQ(box.buttons, PlatformMessageBoxButtons::OkCancel);
    EXPECT_EQ(box.caption, GetMessageText("初期化失敗"));
    for (const char* part : {"SoundFont", "VARN_SOUNDFONT=/nonexistent/none.sf2", "timgm6mb-soundfont",
                             "fluid-soundfont-gm", c.withoutMidi})
      EXPECT_NE(box.text.find(part), std::string::npos) << part << " in " << box.text;
    EXPECT_EQ(box.text.find(".dll"), std::string::npos) << box.text;
  }
  gMessageLanguage = savedLanguage;
  EXPECT_EQ(MidiLibrary::Instance()->OpenDevice(-1), 15);
  MidiLibrary::Instance()->ClearList();  // nothing to do, nothing fails
}

namespace {

std::vector<std::string> gLog;

void LogCall(std::string line) { gLog.push_back(std::move(line)); }

void InstallLoggingLibrary() {
  GGS4OpenDevice = [](int32_t d, int32_t) { LogCall("open " + std::to_string(d)); return 0; };
  GGS4Play = [](int32_t o, int32_t l, int32_t s, int32_t f, int32_t k) {
    LogCall("play " + std::to_string(o) + " " + std::to_string(l) + " " + std::to_string(s) + " " +
            std::to_string(f) + " " + std::to_string(k));
    return 0;
  };
  GGS4Stop = [](int32_t f) { LogCall("stop " + std::to_string(f)); return 0; };
  GGS4Pause = [] { LogCall("pause"); return 0; };
  GGS4Restart = [] { LogCall("restart"); return 0; };
  GGS4SetMasterTempo = [](float t) { LogCall("tempo " + std::to_string(static_cast<int>(std::lround(t * 100)))); };
  GGS4SetMasterVolume = [](int32_t v) { LogCall("volume " + std::to_string(v)); };
  GGS4AddListFromMemory = [](const void*, int32_t size, int32_t o, int32_t l) {
    LogCall("add " + std::to_string(size > 0) + " " + std::to_string(o) + " " + std::to_string(l));
    return 0;
  };
  GGS4DeleteListItem = [](int32_t l) { LogCall("delete " + std::to_string(l)); };
  GGS4ClearList = [] { LogCall("clear"); };
}

}  // namespace

// The sound manager's calls for a MIDI BGM: registration, start, the fade's
// master volumes, the pause at volume 0 and the restart.
TEST_F(MidiLibraryTest, TheSoundManagerDrivesTheLibraryInItsOrder) {
  TempFolder folder;
  const std::string savedFolder = gGameFolder, savedDataFolder = gDataFolder, savedName = gDataFolderName;
  const int32_t savedSetting = gSEandBGM;
  SetGameFolder(folder.Utf8());
  SetDataFolderName("Data/");
  gSEandBGM = 3;
  folder.Write("Data/BGM/song.mid", OneNoteMidiFile());
  InstallSoundTypes({{"BGM/song.mid", 50, 150, 30}, {"BGM/gone.mid"}}, {}, {});
  RebuildSoundManager();
  SizeSoundTables();
  gGameSystem.currentBgm = -1;
  gGameSystem.bgmVolumePercent = 100;
  InstallLoggingLibrary();
  gLog.clear();

  PlaySound(0, 0, 0, 0, -1);
  EXPECT_EQ(gSound.midiFlags[0], 1);
  EXPECT_EQ(gSound.midiFlags[1], -1);  // its file is missing: reported, ignored
  EXPECT_EQ(gLog, (std::vector<std::string>{"add 1 1 1", "volume -127", "tempo 150", "play 1 1 0 0 24"}));
  gLog.clear();
  for (int i = 0; i < 3; ++i) UpdateSounds();
  EXPECT_EQ(gLog, (std::vector<std::string>{"volume -125", "volume -76"}));

  gLog.clear();
  SetBgmVolume(0);
  for (int i = 0; i < 5; ++i) UpdateSounds();
  EXPECT_EQ(gLog, (std::vector<std::string>{"volume -76", "volume -97", "volume -115", "pause"}));
  EXPECT_EQ(gMidiPaused, 1);
  gLog.clear();
  SetBgmVolume(60);
  UpdateSounds();
  EXPECT_EQ(gLog, (std::vector<std::string>{"restart", "volume -125"}));
  EXPECT_EQ(gMidiPaused, 0);

  // Stopping the song fades its master volume out, then stops it.
  PlaySound(0, -1, 0, 0, -1);
  EXPECT_EQ(gGameSystem.currentBgm, -1);
  gLog.clear();
  UpdateSounds();
  UpdateSounds();
  EXPECT_EQ(gLog, (std::vector<std::string>{"volume -63", "volume -150", "stop 0"}));

  RebuildSoundManager();
  gSystemDatabase = Database();
  gSoundSpareStart = {-11, -11, -11};
  gGameFolder = savedFolder;
  gDataFolder = savedDataFolder;
  gDataFolderName = savedName;
  gSEandBGM = savedSetting;
}
