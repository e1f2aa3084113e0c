#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/program_globals.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "sound/midi_library.h"
#include "state/game_system.h"
#include "support/shell_values_guard.h"
#include "support/sound_game.h"
#include "support/temp_folder.h"
#include "support/writers/sound_files.h"

namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = gGameFolder;
    savedDataFolder_ = gDataFolder;
    savedDataFolderName_ = gDataFolderName;
    savedSetting_ = gSEandBGM;
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
    gSEandBGM = 3;
    gMidiLoaded = 1;
    UnloadMidiLibrary();
    gGameSystem.currentBgm = gGameSystem.currentBgs = -1;
    gGameSystem.bgmVolumePercent = gGameSystem.bgsVolumePercent = gGameSystem.seVolumePercent = 100;
    folder_.Write("Data/BGM/a.wav", WaveFile16(ToneSamples(44100, 44100, 220.0), 44100));
    folder_.Write("Data/BGM/b.wav", WaveFile16(ToneSamples(44100, 44100, 330.0), 44100));
    folder_.Write("Data/SE/hit.wav", WaveFile16(ToneSamples(4410, 44100, 880.0), 44100));
    folder_.Write("Data/a.ogg", VorbisFile(ToneSamples(22050, 22050, 440.0), 22050, {"LOOPSTART=100"}));
    InstallSoundTypes({{"BGM/a.wav", 80}, {"BGM/b.wav", 0, 150}}, {{"BGM/b.wav", 0}},
                      {{"SE/hit.wav", 40}, {"SE/missing.wav"}});
    RebuildSoundManager();
    SizeSoundTables();
  }
  void TearDown() override {
    RebuildSoundManager();
    UnloadMidiLibrary();
    gSystemDatabase = Database();
    gSoundSpareStart = {-11, -11, -11};
    gSoundSpareCursor = {0, 0, 0};
    gGameFolder = savedFolder_;
    gDataFolder = savedDataFolder_;
    gDataFolderName = savedDataFolderName_;
    gSEandBGM = savedSetting_;
    gGameSystem.currentBgm = gGameSystem.currentBgs = -1;
  }

  TempFolder folder_;
  ShellValuesGuard shell_;
  std::string savedFolder_, savedDataFolder_, savedDataFolderName_;
  int32_t savedSetting_ = 3;
};

// The platform volume the fade gives at each update: the current sound
// rises from 0 to its volume, the one it replaced falls to 0.
TEST_F(SoundManagerTest, AFadeOfTwentyFramesStepsTheVolumeEveryUpdate) {
  PlaySound(0, 0, 20, 0, -1);
  const int32_t first = gSound.bgmHandle;
  ASSERT_GT(first, 0);
  EXPECT_EQ(PlatformIsSoundPlaying(first), 1);
  EXPECT_EQ(gSound.bgmFade, 21);
  for (int32_t c = 21; c >= 0; --c) {
    UpdateSounds();
    const int32_t expected = static_cast<int32_t>(static_cast<int32_t>((21 - c) / 21.0 * 80) * 2.5);
    ASSERT_EQ(PlatformGetSoundVolume(first), expected) << "c = " << c;
  }
  EXPECT_EQ(gSound.bgmFade, -1);
  EXPECT_EQ(PlatformGetSoundVolume(first), 200);

  // Another BGM with fade 3: the first falls while the second rises, and is
  // released when the fade ends.
  PlaySound(0, 1, 3, 0, -1);
  const int32_t second = gSound.bgmHandle;
  EXPECT_EQ(gSound.bgmPrevHandle, first);
  EXPECT_EQ(gSound.bgmTempo, 150);
  for (int32_t c = 4; c >= 0; --c) {
    UpdateSounds();
    EXPECT_EQ(PlatformGetSoundVolume(second), static_cast<int32_t>(static_cast<int32_t>((4 - c) / 4.0 * 100) * 2.5));
    if (c > 0) {
      EXPECT_EQ(PlatformGetSoundVolume(first), static_cast<int32_t>(static_cast<int32_t>(c / 4.0 * 80) * 2.5));
    }
  }
  EXPECT_EQ(PlatformIsSoundPlaying(first), -1);  // released
  EXPECT_EQ(gSound.cache[0][0], 0);
  EXPECT_EQ(gGameSystem.currentBgm, 1);
  EXPECT_EQ(gGameSystem.currentBgmFile, "BGM/b.wav");

  // The same id again with no position changes nothing; a fade of -1 is
  // taken as 0 (the sound stops at the next update, no division by zero).
  PlaySound(0, 1, 9, 0, -1);
  EXPECT_EQ(gSound.bgmHandle, second);
  PlaySound(0, -1, -1, 0, -1);
  EXPECT_EQ(gSound.bgmFadeLength, 1);
  UpdateSounds();
  EXPECT_EQ(gGameSystem.currentBgm, -1);

  // Old game data: volume factor 1.0.
  gDataVersion = 210;
  PlaySound(0, 0, 0, 0, -1);
  UpdateSounds();
  UpdateSounds();
  EXPECT_EQ(PlatformGetSoundVolume(gSound.bgmHandle), 80);
}

// One row, volume 0 and tempo -50, as BGM and as BGS: the BGM plays at
// 100 % and its own rate, the BGS keeps the values as stored; under a
// correction of 0 the BGS still plays at 1 %; asked for again with a
// position, only the BGM starts over there.
TEST_F(SoundManagerTest, BgmAndBgsKeepTheirOwnRules) {
  InstallSoundTypes({{"BGM/b.wav", 0, -50}}, {{"BGM/b.wav", 0, -50}}, {});
  RebuildSoundManager();
  SizeSoundTables();
  const struct {
    int32_t kind;
    int32_t tempo;
    int32_t playedVolume;
    int32_t volumeUnderNoCorrection;
    bool restartsAtAPosition;
  } cases[] = {
      {0, 100, 100, 0, true},
      {1, -50, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind == 0 ? "BGM" : "BGS");
    int32_t& percent = c.kind == 0 ? gGameSystem.bgmVolumePercent : gGameSystem.bgsVolumePercent;
    PlaySound(c.kind, 0, 0, 0, -1);
    const int32_t h = c.kind == 0 ? gSound.bgmHandle : gSound.bgsHandle;
    ASSERT_GT(h, 0);
    EXPECT_EQ(c.kind == 0 ? gSound.bgmTempo : gSound.bgsTempo, c.tempo);
    EXPECT_EQ(c.kind == 0 ? gGameSystem.bgmPlay : gGameSystem.bgsPlay,
              (std::array<int32_t, 3>{c.playedVolume, c.tempo, 0}));
    PlaySound(c.kind, 0, 0, 500, -1);
    EXPECT_EQ(PlatformGetSoundPosition(h) == 500, c.restartsAtAPosition);
    PlaySound(c.kind, -1, 0, 0, -1);
    percent = 0;
    PlaySound(c.kind, 0, 0, 0, -1);
    EXPECT_EQ(c.kind == 0 ? gSound.bgmVolume : gSound.bgsVolume, c.volumeUnderNoCorrection);
    percent = 100;
  }
}

TEST_F(SoundManagerTest, SoundEffectDelaysTagsAndStops) {
  PlaySound(2, 0, 0, 0, 0);
  ASSERT_EQ(gSound.seHandles.size(), 1u);
  const int32_t cached = gSound.cache[2][0];
  EXPECT_EQ(gSound.seHandles[0], cached);
  EXPECT_EQ(PlatformGetSoundVolume(cached), 100);  // 40 % x 2.5
  EXPECT_EQ(PlatformIsSoundPlaying(cached), 0);    // starts at the update
  UpdateSounds();
  EXPECT_EQ(PlatformIsSoundPlaying(cached), 1);
  EXPECT_EQ(gSound.seDelays[0], -1);

  auto taggedPlaying = [] {
    int32_t n = 0;
    for (size_t i = 0; i < gSound.seHandles.size(); ++i)
      if (gSound.seTags[i] == 7 && PlatformIsSoundPlaying(gSound.seHandles[i]) == 1) ++n;
    return n;
  };
  // Tag 7 with delay 2 starts on the third update; a second play of the
  // tag overlaps; a stop request for the tag acts five frames later.
  StopSe(-1);
  PlaySound(2, 0, 2, 0, 7);
  const int32_t dup1 = gSound.seHandles.back();
  EXPECT_NE(dup1, cached);
  UpdateSounds();
  UpdateSounds();
  EXPECT_EQ(PlatformIsSoundPlaying(dup1), 0);
  UpdateSounds();
  EXPECT_EQ(PlatformIsSoundPlaying(dup1), 1);
  PlaySound(2, 0, 0, 0, 7);
  const int32_t dup2 = gSound.seHandles.back();
  UpdateSounds();
  EXPECT_EQ(taggedPlaying(), 2);
  PlaySound(2, -1, 5, 0, 7);
  for (int i = 0; i < 5; ++i) UpdateSounds();
  EXPECT_EQ(taggedPlaying(), 2);
  UpdateSounds();
  EXPECT_EQ(taggedPlaying(), 0);
  EXPECT_EQ(PlatformIsSoundPlaying(dup1), -1);  // the tag's own handles are deleted
  EXPECT_EQ(PlatformIsSoundPlaying(dup2), -1);

  // A stop with no delay acts at once; tag 0 also stops the cached sounds.
  PlaySound(2, 0, 0, 0, 0);
  UpdateSounds();
  EXPECT_EQ(PlatformIsSoundPlaying(gSound.cache[2][0]), 1);
  PlaySound(2, -1, 0, 0, 0);
  EXPECT_EQ(PlatformIsSoundPlaying(gSound.cache[2][0]), 0);
  EXPECT_TRUE(gSound.seHandles.empty());

  // A missing sound with a tag has nothing to duplicate: skipped, not a stop.
  PlaySound(2, 0, 0, 0, 3);
  const size_t before = gSound.seHandles.size();
  PlaySound(2, 1, 0, 0, 3);
  EXPECT_EQ(gSound.seHandles.size(), before);
  UpdateSounds();
  EXPECT_EQ(PlatformIsSoundPlaying(gSound.seHandles.back()), 1);

  // SE correction 0: nothing plays at all.
  StopSe(-1);
  gGameSystem.seVolumePercent = 0;
  PlaySound(2, 0, 0, 0, 0);
  EXPECT_TRUE(gSound.seHandles.empty());
  // Sound switched off in Game.ini: nothing either.
  gGameSystem.seVolumePercent = 100;
  gSEandBGM = 2;
  PlaySound(2, 0, 0, 0, 0);
  EXPECT_TRUE(gSound.seHandles.empty());
}

TEST_F(SoundManagerTest, ARequestByFileNameFillsTheSpareRow) {
  const int32_t spare = gSoundSpareStart[0];
  ASSERT_EQ(spare, 2);
  EXPECT_EQ(PlaySoundFile(0, 10, 0, 100, 100, 0, "a.ogg\r\n80\n120\n5000"), spare);
  EXPECT_EQ(gSystemDatabase.GetString(1, spare, 0), "a.ogg");
  EXPECT_EQ(gSystemDatabase.GetNumber(1, spare, 1), 80);
  EXPECT_EQ(gSystemDatabase.GetNumber(1, spare, 2), 120);
  EXPECT_EQ(gSystemDatabase.GetNumber(1, spare, 3), 5000);
  EXPECT_EQ(gSoundFileVolume, 80);
  EXPECT_EQ(gSoundSpareCursor[0], 1);
  const int32_t h = gSound.cache[0][spare];
  ASSERT_GT(h, 0);
  EXPECT_EQ(gSoundFileHandles[0].at("Data/a.ogg"), h);
  EXPECT_EQ(gSound.sounds.at(h).loopStart, 100);  // the file's loop tag
  EXPECT_EQ(gSound.sounds.at(h).frequency, 22050);

  PlaySound(0, spare, 10, 0, -1);
  EXPECT_EQ(gSound.bgmHandle, h);
  EXPECT_EQ(gSound.bgmVolume, 80);
  EXPECT_EQ(gSound.bgmTempo, 120);
  EXPECT_EQ(PlatformIsSoundPlaying(h), 1);

  // The same file again fades to the new volume; nothing more to play.
  EXPECT_EQ(PlaySoundFile(0, 10, 0, 50, 100, 0, "a.ogg"), -10);
  EXPECT_EQ(gSound.bgmVolume, 50);
  EXPECT_EQ(gSound.bgmFadeInFrom, 80);
  EXPECT_EQ(gSound.bgmFadeLength, 11);
  EXPECT_EQ(gSoundSpareCursor[0], 1);

  // No file name, or a first line of one character: -1.
  EXPECT_EQ(PlaySoundFile(0, 0, 0, 100, 100, 0, ""), -1);
  EXPECT_EQ(PlaySoundFile(0, 0, 0, 100, 100, 0, "a\n80"), -1);

  // A missing file is reported; the row still takes the name and PlaySound
  // finds no sound.
  const int32_t next = PlaySoundFile(0, 0, 0, 100, 100, 0, "nothing.ogg");
  EXPECT_EQ(next, spare + 1);
  EXPECT_EQ(gSystemDatabase.GetString(1, spare, 0), "");  // the row used before is blanked
  EXPECT_EQ(gSystemDatabase.GetString(1, next, 0), "nothing.ogg");
  EXPECT_EQ(gSound.cache[0][next], 0);

  // Eleven SE files in turn come round to the first spare row; a slot's
  // sound still playing goes to the replaced list.
  const int32_t seSpare = gSoundSpareStart[2];
  const int32_t firstSe = PlaySoundFile(2, 0, 0, 100, 100, 0, "SE/hit.wav");
  EXPECT_EQ(firstSe, seSpare);
  PlaySound(2, firstSe, 0, 0, 0);
  UpdateSounds();
  const int32_t playing = gSound.cache[2][seSpare];
  EXPECT_EQ(PlatformIsSoundPlaying(playing), 1);
  for (int i = 1; i < 10; ++i) PlaySoundFile(2, 0, 0, 100, 100, 0, "a.ogg");
  EXPECT_EQ(PlaySoundFile(2, 0, 0, 100, 100, 0, "SE/hit.wav"), seSpare);
  EXPECT_EQ(gSound.replacedSe, (std::vector<int32_t>{playing}));

  // "INITIALIZE" stops BGM and BGS at once and resets the manager.
  EXPECT_EQ(PlaySoundFile(0, 0, 0, 100, 100, 0, "INITIALIZE"), -10);
  EXPECT_EQ(gGameSystem.currentBgm, -1);
  EXPECT_EQ(gSound.bgmHandle, 0);
  EXPECT_TRUE(gSoundFileHandles[0].empty());
  EXPECT_EQ(PlatformIsSoundPlaying(h), -1);
}

TEST_F(SoundManagerTest, LoadingByIdRefusesWhatItCannotPlay) {
  // Loop tags: only in the first 1000 bytes; LOOPLENGTH alone ends at its length.
  std::vector<uint8_t> bytes(2000, 'x');
  const std::string start = "LOOPSTART=441";
  const std::string length = "LOOPLENGTH=882";
  std::copy(length.begin(), length.end(), bytes.begin() + 990);
  LoadedSound tagged;
  ReadLoopTags(tagged, bytes.data(), bytes.size());
  EXPECT_EQ(tagged.loopEnd, 882);
  EXPECT_EQ(tagged.loopStart, 0);
  std::copy(start.begin(), start.end(), bytes.begin() + 1001);
  LoadedSound late;
  ReadLoopTags(late, bytes.data(), bytes.size());
  EXPECT_EQ(late.loopStart, 0);

  EXPECT_TRUE(LoadDbSound(0, -1));
  EXPECT_TRUE(LoadDbSound(0, 0));
  const int32_t h = gSound.cache[0][0];
  EXPECT_TRUE(LoadDbSound(0, 0));
  EXPECT_EQ(gSound.cache[0][0], h);  // loaded once
  EXPECT_FALSE(LoadDbSound(2, 1));   // missing file: reported
  // Far beyond the tables (a variable's id): nothing played, nothing broken.
  PlaySound(0, 100000, 0, 0, -1);
  EXPECT_EQ(gSound.bgmHandle, 0);
  PlaySound(1, -5, 0, 0, -1);
  EXPECT_EQ(gGameSystem.currentBgs, -1);
  // SEandBGM 1 (SE only): BGM loads nothing but the id still follows.
  gSEandBGM = 1;
  EXPECT_TRUE(LoadDbSound(0, 1));
  EXPECT_EQ(gSound.cache[0][1], 0);
  PlaySound(0, 1, 0, 0, -1);
  EXPECT_EQ(gGameSystem.currentBgm, 1);
  // The current BGM is never unloaded.
  gSEandBGM = 3;
  gGameSystem.currentBgm = -1;
  PlaySound(0, 0, 0, 0, -1);
  EXPECT_FALSE(UnloadSound(0, 0));
  EXPECT_EQ(PlatformIsSoundPlaying(gSound.bgmHandle), 1);
}

// Handles are never reused: a game that loads and drops sounds for hours
// must not leave an entry per sound in the manager's handle tables.
TEST_F(SoundManagerTest, DroppedSoundsLeaveNothingInTheHandleTables) {
  for (int32_t i = 0; i < 20; ++i) {
    ASSERT_TRUE(LoadDbSound(2, 0));
    ASSERT_TRUE(UnloadSound(2, 0));
    PlaySound(0, i % 2, 0, 0, -1);
    PlaySound(0, -1, 0, 0, -1);
    PlaySound(1, 0, 0, 0, -1);
    PlaySound(1, -1, 0, 0, -1);
    ASSERT_TRUE(LoadDbSound(0, 0));
    ReleaseSoundCache(true);
  }
  EXPECT_TRUE(gSound.sounds.empty()) << gSound.sounds.size();
}

// What the variable operation+ command reads of the playing sounds.
TEST_F(SoundManagerTest, ThePlayingBgmTellsItsNumberPositionAndLength) {
  for (int32_t kind = 0; kind < 2; ++kind) {
    EXPECT_EQ(PlayingSoundNumber(kind), -1);
    EXPECT_EQ(PlayingSoundPositionMs(kind), -1);
    EXPECT_EQ(PlayingSoundLengthMs(kind), -1);
  }
  PlaySound(0, 0, 0, 0, -1);
  UpdateSounds();
  std::vector<float> out(4410 * 2);
  PlatformMixSound(out.data(), 4410);  // a tenth of a second
  EXPECT_EQ(PlayingSoundNumber(0), 0);
  EXPECT_EQ(PlayingSoundPositionMs(0), 100);
  EXPECT_EQ(PlayingSoundLengthMs(0), 1000);
  EXPECT_EQ(PlayingSoundNumber(1), -1);
  // A BGM played by file name reads as the spare row it borrowed.
  PlaySound(0, PlaySoundFile(0, 0, 0, 100, 100, 0, "a.ogg"), 0, 0, -1);
  EXPECT_EQ(PlayingSoundNumber(0), gSoundSpareStart[0]);
  EXPECT_EQ(PlayingSoundLengthMs(0), 1000);
}

}  // namespace

namespace {

// Sound names of the System Database and of play-by-name requests: a name
// that climbs above the game folder, or a link inside the data folder that
// points outside, loads nothing; names that stay inside still play.
TEST_F(SoundManagerTest, SoundNamesStayInsideTheGameFolder) {
  TempFolder outside;
  const std::vector<uint8_t> tune = WaveFile16(ToneSamples(4410, 44100, 440.0), 44100);
  outside.Write("tune.wav", tune);
  folder_.Write("top.wav", tune);
  std::filesystem::create_symlink(outside.path() / "tune.wav", folder_.path() / "Data/BGM/out.wav");
  std::filesystem::create_directory_symlink(outside.path(), folder_.path() / "Data/Elsewhere");
  std::filesystem::create_symlink(folder_.path() / "top.wav", folder_.path() / "Data/BGM/in.wav");
  const std::string above = "../../" + outside.path().filename().string() + "/tune.wav";
  InstallSoundTypes({{"BGM/out.wav"}, {above}, {"../top.wav"}, {"BGM/in.wav"}}, {}, {{"Elsewhere/tune.wav"}});
  RebuildSoundManager();
  SizeSoundTables();

  EXPECT_FALSE(LoadDbSound(0, 0));
  EXPECT_FALSE(LoadDbSound(0, 1));
  EXPECT_FALSE(LoadDbSound(2, 0));
  EXPECT_EQ(gSound.cache[0][0], 0);
  EXPECT_EQ(gSound.cache[0][1], 0);
  EXPECT_EQ(gSound.cache[2][0], 0);
  EXPECT_TRUE(LoadDbSound(0, 2));
  EXPECT_TRUE(LoadDbSound(0, 3));
  EXPECT_GT(gSound.cache[0][2], 0);
  EXPECT_GT(gSound.cache[0][3], 0);

  for (const std::string& name : {std::string("BGM/out.wav"), above, std::string("Elsewhere/tune.wav")}) {
    SCOPED_TRACE(name);
    const int32_t slot = PlaySoundFile(2, 0, 0, 100, 100, 0, name);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(gSound.cache[2][slot], 0);
  }
  const int32_t inside = PlaySoundFile(2, 0, 0, 100, 100, 0, "../top.wav");
  ASSERT_GE(inside, 0);
  EXPECT_GT(gSound.cache[2][inside], 0);
}

}  // namespace
