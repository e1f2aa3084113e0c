#include "sound/midi_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "support/child_process.h"
#include "support/message_box_catcher.h"
#include "support/shell_values_guard.h"
#include "support/sound_game.h"
#include "support/temp_folder.h"
#include "support/writers/sound_files.h"

namespace {

double Peak(int32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  PlatformMixSound(out.data(), frames);
  double peak = 0;
  for (float f : out) peak = std::max(peak, std::fabs(static_cast<double>(f)));
  return peak;
}

int32_t StatusState() { return GetMidiStatus().state; }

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
  ASSERT_TRUE(MidiLibraryLoaded()) << "no General MIDI SoundFont installed";
  EXPECT_EQ(gMidiLoaded, 1);
  EXPECT_TRUE(boxes_.Take().empty());
  const std::vector<uint8_t> song = OneNoteMidiFile(60, 110, 1920);
  ASSERT_EQ(MidiAddSong(song.data(), static_cast<int32_t>(song.size()), 3), 0);
  EXPECT_EQ(MidiAddSong(song.data(), 0, 4), -1);
  EXPECT_EQ(MidiPlay(4, 0, 0), -1);  // no song there

  EXPECT_EQ(StatusState(), 0);
  ASSERT_EQ(MidiPlay(3, 0, 0), 0);
  MidiSetVolume(0);
  EXPECT_GT(Peak(22050), 0.01);  // the note sounds
  EXPECT_EQ(StatusState(), 1);
  EXPECT_EQ(GetMidiStatus().song, 3);

  MidiPause();
  EXPECT_EQ(StatusState(), 2);
  EXPECT_EQ(Peak(4410), 0.0);
  MidiRestart();
  EXPECT_GT(Peak(4410), 0.01);
  // The master volume: -127 is silent.
  MidiSetVolume(-127);
  EXPECT_EQ(Peak(4410), 0.0);
  MidiSetVolume(0);

  // A reset deletes every platform sound: the song's voice comes back.
  PlatformDeleteAllSounds(0);
  MidiPlay(3, 500, 12);
  EXPECT_GT(Peak(4410), 0.01);
  EXPECT_EQ(GetMidiStatus().keyShift, 12);

  MidiStop();
  EXPECT_EQ(StatusState(), 0);
  EXPECT_EQ(Peak(4410), 0.0);
  MidiDeleteSong(3);
  EXPECT_EQ(MidiPlay(3, 0, 0), -1);
}

// The test harness runs whole games in forked children after the
// synthesiser was made in the parent: the child loads its SoundFont again and
// sounds (the loader's thread pool once left such a child waiting for ever).
TEST_F(MidiLibraryTest, AForkedChildLoadsTheSynthesiserAgain) {
  LoadMidiLibrary();
  ASSERT_TRUE(MidiLibraryLoaded()) << "no General MIDI SoundFont installed";
  UnloadMidiLibrary();
  const ChildRun run = RunInChild([](std::string&) {
    ::alarm(30);
    LoadMidiLibrary();
    const std::vector<uint8_t> song = OneNoteMidiFile(60, 110, 1920);
    MidiAddSong(song.data(), static_cast<int32_t>(song.size()), 1);
    MidiPlay(1, 0, 0);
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
    EXPECT_FALSE(MidiLibraryLoaded());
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
  // Every call of the player that is off does nothing, and nothing fails.
  const std::vector<uint8_t> song = OneNoteMidiFile();
  EXPECT_EQ(MidiAddSong(song.data(), static_cast<int32_t>(song.size()), 1), -1);
  EXPECT_EQ(MidiPlay(1, 0, 0), -1);
  MidiSetVolume(-50);
  MidiSetTempo(2.0);
  MidiPause();
  MidiRestart();
  MidiStop();
  MidiClearSongs();
  const MidiStatus status = GetMidiStatus();
  EXPECT_EQ(status.state, 0);
  EXPECT_EQ(status.volume, 0);
  EXPECT_EQ(status.tempo, 1.0);
}

namespace {

// The player as the sound manager left it: state, song, key shift, tempo
// (percent) and master volume.
std::string Shown() {
  const MidiStatus m = GetMidiStatus();
  const char* states[] = {"stopped", "playing", "paused"};
  return std::string(states[m.state]) + " song " + std::to_string(m.song) + " shift " + std::to_string(m.keyShift) +
         " tempo " + std::to_string(std::lround(m.tempo * 100)) + " volume " + std::to_string(m.volume);
}

// Runs `frames` sound updates and gives what the player shows after each.
std::vector<std::string> UpdatesShown(int frames) {
  std::vector<std::string> shown;
  for (int i = 0; i < frames; ++i) {
    UpdateSounds();
    shown.push_back(Shown());
  }
  return shown;
}

}  // namespace

// The sound manager's calls for a MIDI BGM: registration, start, the fade's
// master volumes, the pause at volume 0 and the restart, as the player shows
// them after each step.
TEST_F(MidiLibraryTest, TheSoundManagerDrivesTheLibraryInItsOrder) {
  LoadMidiLibrary();
  ASSERT_TRUE(MidiLibraryLoaded()) << "no General MIDI SoundFont installed";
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

  PlaySound(0, 0, 0, 0, -1);
  EXPECT_EQ(gSound.midiFlags[0], 1);
  EXPECT_EQ(gSound.midiFlags[1], -1);  // its file is missing: reported, ignored
  EXPECT_EQ(Shown(), "playing song 1 shift 24 tempo 150 volume -127");
  EXPECT_EQ(UpdatesShown(3), (std::vector<std::string>{"playing song 1 shift 24 tempo 150 volume -125",
                                                       "playing song 1 shift 24 tempo 150 volume -76",
                                                       "playing song 1 shift 24 tempo 150 volume -76"}));

  SetBgmVolume(0);
  EXPECT_EQ(UpdatesShown(5),
            (std::vector<std::string>{
                "playing song 1 shift 24 tempo 150 volume -76", "playing song 1 shift 24 tempo 150 volume -97",
                "playing song 1 shift 24 tempo 150 volume -115", "paused song 1 shift 24 tempo 150 volume -115",
                "paused song 1 shift 24 tempo 150 volume -115"}));
  EXPECT_EQ(gMidiPaused, 1);
  SetBgmVolume(60);
  EXPECT_EQ(UpdatesShown(1), (std::vector<std::string>{"playing song 1 shift 24 tempo 150 volume -125"}));
  EXPECT_EQ(gMidiPaused, 0);

  // Stopping the song fades its master volume out, then stops it.
  PlaySound(0, -1, 0, 0, -1);
  EXPECT_EQ(gGameSystem.currentBgm, -1);
  EXPECT_EQ(UpdatesShown(2), (std::vector<std::string>{"playing song 1 shift 24 tempo 150 volume -63",
                                                       "stopped song 0 shift 24 tempo 150 volume -150"}));

  RebuildSoundManager();
  gSystemDatabase = Database();
  gSoundSpareStart = {-11, -11, -11};
  gGameFolder = savedFolder;
  gDataFolder = savedDataFolder;
  gDataFolderName = savedName;
  gSEandBGM = savedSetting;
}
