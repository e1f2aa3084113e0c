#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_decoder.h"
#include "platform/sound/sound_mixer.h"
#include "support/writers/sound_files.h"

namespace {

class PlatformSound : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    PlatformDeleteAllSounds(0);
    PlatformSetSoundCreateType(0);
    PlatformSetSoundIgnoreFileLoop(0);
    PlatformSetOldVolumeCurve(0);
  }
  static int32_t Load(const std::vector<uint8_t>& bytes, int32_t createType, int32_t buffers = 3) {
    PlatformSetSoundCreateType(createType);
    return PlatformLoadSoundFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), buffers, -1);
  }
  static std::vector<float> Mix(int32_t frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    PlatformMixSound(out.data(), frames);
    return out;
  }
  static double Peak(const std::vector<float>& v) {
    double p = 0;
    for (float f : v) p = std::max(p, std::fabs(static_cast<double>(f)));
    return p;
  }
};

struct FormatCase {
  const char* name;
  std::vector<uint8_t> (*make)(const std::vector<float>&);
  int32_t rate;
  int64_t frames;     // expected sample count
  int64_t tolerance;  // MP3's padding is only as exact as its gapless tag
};

const FormatCase kFormats[] = {
    {"wav", [](const std::vector<float>& s) { return WaveFile16(s, 22050); }, 22050, 22050, 0},
    {"vorbis", [](const std::vector<float>& s) { return VorbisFile(s, 22050); }, 22050, 22050, 0},
    {"opus", [](const std::vector<float>& s) { return OpusFile(s); }, 48000, 22050, 0},
    {"mp3", [](const std::vector<float>& s) { return Mp3File(s, 22050); }, 22050, 22050, 1152},
};

}  // namespace

TEST_F(PlatformSound, EachFormatDecodesWithItsRateAndSampleCountInBothCreateTypes) {
  const std::vector<float> tone = ToneSamples(22050, 22050, 440.0, 0.5);
  for (const auto& c : kFormats) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.make(tone);
    ASSERT_FALSE(bytes.empty());
    for (int32_t createType : {0, 2}) {
      int32_t h = Load(bytes, createType);
      ASSERT_GT(h, 0) << PlatformLastSoundError();
      EXPECT_EQ(PlatformGetSoundFrequency(h), c.rate);
      EXPECT_NEAR(static_cast<double>(PlatformGetSoundSampleCount(h)), static_cast<double>(c.frames),
                  static_cast<double>(c.tolerance));
      EXPECT_NEAR(PlatformGetSoundLength(h), c.frames * 1000 / c.rate, c.tolerance * 1000 / c.rate + 1);
      ASSERT_EQ(PlatformPlaySound(h, 1, 1), 0);
      EXPECT_EQ(PlatformIsSoundPlaying(h), 1);
      EXPECT_GT(Peak(Mix(4096)), 0.2);  // (0.5 at volume 255) heard
      // Played once: it ends after its own length, resampled to 44100 Hz.
      Mix(static_cast<int32_t>(c.frames * 44100 / c.rate) + 2000);
      EXPECT_EQ(PlatformIsSoundPlaying(h), 0);
      PlatformDeleteHandle(h, 0);
    }
  }
}

TEST_F(PlatformSound, UnsupportedOrDamagedDataIsRefusedWithAReason) {
  const std::vector<std::vector<uint8_t>> bad = {
      {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'},
      {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0},
      {'O', 'g', 'g', 'S', 0, 2, 0, 0},                                // truncated Ogg
      {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm'},  // truncated WAV
  };
  for (const auto& bytes : bad) {
    EXPECT_EQ(Load(bytes, 0), -1);
    EXPECT_FALSE(PlatformLastSoundError().empty());
  }
  EXPECT_EQ(PlatformGetSoundHandleCount(), 0);
}

// After the loop-jump point the output continues with the decoder's samples
// from the loop position, for the file's comments and for points set later.
TEST_F(PlatformSound, LoopingPlayJumpsBackToTheLoopPosition) {
  const std::vector<float> ramp = RampSamples(44100);
  const std::vector<uint8_t> ogg = VorbisFile(ramp, 44100, {"LOOPSTART=10000", "LOOPLENGTH=20000"});
  // The decoder's own samples, to compare with.
  std::string error;
  auto decoder = OpenSoundDecoder(std::make_shared<const std::vector<uint8_t>>(ogg), &error);
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->loopStart, 10000);
  EXPECT_EQ(decoder->loopLength, 20000);
  std::vector<float> reference(44100 * 2);
  ASSERT_EQ(decoder->Read(reference.data(), 44100), 44100);

  struct Case {
    const char* name;
    int32_t createType;
    int32_t ignoreFileLoop;
    int32_t loopPos;   // set after loading; -1 = not set
    int32_t loopJump;  // set after loading; -1 = not set
    int64_t back, jump;
  };
  const Case cases[] = {
      {"file comments, streamed", 2, 0, -1, -1, 10000, 30000},
      {"file comments, decoded whole", 0, 0, -1, -1, 10000, 30000},
      {"points set by the caller", 2, 1, 5000, 12000, 5000, 12000},
      {"ignored comments loop the whole file", 2, 1, -1, -1, 0, 44100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformSetSoundIgnoreFileLoop(c.ignoreFileLoop);
    int32_t h = Load(ogg, c.createType);
    ASSERT_GT(h, 0);
    if (c.loopPos >= 0) PlatformSetSoundLoopPos(c.loopPos, h);
    if (c.loopJump >= 0) PlatformSetSoundLoopStartPos(c.loopJump, h);
    PlatformPlaySound(h, 3, 1);
    const int64_t total = c.jump + (c.jump - c.back) + 500;
    std::vector<float> out = Mix(static_cast<int32_t>(total));
    for (int64_t i = 0; i < c.jump; i += 97) ASSERT_FLOAT_EQ(out[i * 2], reference[i * 2]) << i;
    for (int64_t k = 0; k + c.jump < total; k += 31) {
      const int64_t from = c.back + (k % (c.jump - c.back));
      ASSERT_FLOAT_EQ(out[(c.jump + k) * 2], reference[from * 2]) << k;
      ASSERT_FLOAT_EQ(out[(c.jump + k) * 2 + 1], reference[from * 2 + 1]) << k;
    }
    EXPECT_EQ(PlatformIsSoundPlaying(h), 1);
    PlatformDeleteHandle(h, 0);
  }
}

TEST_F(PlatformSound, VolumeCurvesPanFrequencyAndPosition) {
  const std::vector<float> dc(44100, 0.5f);
  const std::vector<uint8_t> wav = WaveFile16(dc, 44100);
  int32_t h = Load(wav, 0, 1);
  ASSERT_GT(h, 0);
  PlatformPlaySound(h, 3, 1);
  const float sample = std::lrint(0.5f * 32767.0f) / 32768.0f;
  auto level = [&] { return Mix(64)[10]; };
  EXPECT_NEAR(level(), sample, 1e-4);
  PlatformSetSoundVolume(128, h);
  EXPECT_NEAR(level(), sample * (128.0 / 255) * (128.0 / 255), 1e-4);
  PlatformSetSoundVolume(0, h);
  EXPECT_EQ(level(), 0.0f);
  PlatformSetOldVolumeCurve(1);
  PlatformSetSoundVolume(100, h);  // full scale on the old curve
  EXPECT_NEAR(level(), sample, 1e-4);
  PlatformSetSoundVolume(50, h);
  EXPECT_NEAR(level(), sample * 0.25, 1e-4);
  PlatformSetOldVolumeCurve(0);
  PlatformSetSoundVolume(255, h);
  PlatformSetSoundPan(255, h);  // right only
  std::vector<float> panned = Mix(8);
  EXPECT_EQ(panned[0], 0.0f);
  EXPECT_NEAR(panned[1], sample, 1e-4);
  PlatformSetSoundPan(0, h);

  // Twice the rate: a one-second sound ends after half a second.
  PlatformStopSound(h);
  PlatformSetSoundFrequency(88200, h);
  PlatformPlaySound(h, 1, 1);
  Mix(22050 - 100);
  EXPECT_EQ(PlatformIsSoundPlaying(h), 1);
  Mix(200);
  EXPECT_EQ(PlatformIsSoundPlaying(h), 0);
  PlatformSetSoundFrequency(-1, h);

  // A play that is not from the top starts where the position was set, and a
  // stopped sound goes on from where it stopped.
  PlatformSetSoundPosition(900, h);
  EXPECT_EQ(PlatformGetSoundPosition(h), 900);
  PlatformPlaySound(h, 1, 0);
  Mix(4410);
  EXPECT_EQ(PlatformGetSoundPosition(h), 1000);
  PlatformStopSound(h);
  EXPECT_EQ(PlatformGetSoundPosition(h), 1000);
  PlatformSetSoundPosition(990, h);
  PlatformPlaySound(h, 1, 0);
  Mix(44100 / 100 + 10);
  EXPECT_EQ(PlatformIsSoundPlaying(h), 0);
}

TEST_F(PlatformSound, DuplicatesShareDataAndHandlesAreNeverHandedOutTwice) {
  const std::vector<uint8_t> wav = WaveFile16(std::vector<float>(4410, 0.25f), 44100);
  int32_t h = Load(wav, 0, 1);
  ASSERT_GT(h, 0);
  int32_t d = PlatformDuplicateSound(h, 1);
  ASSERT_GT(d, 0);
  EXPECT_NE(d, h);
  EXPECT_EQ(PlatformGetSoundSampleCount(d), 4410);
  PlatformSetSoundVolume(0, h);
  PlatformPlaySound(h, 1, 1);
  PlatformPlaySound(d, 1, 1);
  EXPECT_NEAR(Mix(16)[4], 0.25, 1e-3);  // only the duplicate is heard
  // Deleting the source leaves the duplicate whole.
  PlatformDeleteHandle(h, 0);
  EXPECT_EQ(PlatformIsSoundPlaying(h), -1);
  EXPECT_EQ(PlatformSetSoundVolume(10, h), -1);
  EXPECT_EQ(PlatformDuplicateSound(h, 1), -1);
  EXPECT_EQ(PlatformIsSoundPlaying(d), 1);

  // Several plays of a sound kept whole overlap up to its buffer count.
  int32_t three = Load(wav, 0, 3);
  PlatformDeleteHandle(d, 0);
  PlatformPlaySound(three, 1, 1);
  PlatformPlaySound(three, 1, 1);
  EXPECT_NEAR(Mix(16)[4], 0.5, 2e-3);

  // Load and release a thousand times over one slot: no handle comes back.
  std::vector<int32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    int32_t x = Load(wav, 0, 1);
    ASSERT_GT(x, 0);
    seen.push_back(x);
    PlatformDeleteHandle(x, 0);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  PlatformDeleteAllSounds(0);
  EXPECT_EQ(PlatformGetSoundHandleCount(), 0);
  EXPECT_EQ(PlatformIsSoundPlaying(three), -1);
}

TEST_F(PlatformSound, GeneratedSoundsMixLikeOthers) {
  int32_t g = PlatformMakeGeneratedSound([](float* out, int32_t frames) {
    for (int32_t i = 0; i < frames * 2; ++i) out[i] = 0.5f;
  });
  ASSERT_GT(g, 0);
  EXPECT_EQ(PlatformIsSoundPlaying(g), 1);
  PlatformSetSoundVolume(128, g);
  EXPECT_NEAR(Mix(8)[3], 0.5 * (128.0 / 255) * (128.0 / 255), 1e-5);
  PlatformStopSound(g);
  EXPECT_EQ(Mix(8)[3], 0.0f);
}

namespace {

// A stream whose header claims more frames than it decodes, and that cannot
// seek past what it holds: a damaged file.
class ShortStream final : public SoundDecoder {
 public:
  explicit ShortStream(int64_t holds) : holds_(holds) {
    rate = kPlatformSoundOutputRate;
    frames = holds * 4;
  }
  int64_t Read(float* stereo, int64_t count) override {
    const int64_t n = std::clamp<int64_t>(holds_ - at_, 0, count);
    std::fill(stereo, stereo + n * 2, 0.25f);
    at_ += n;
    return n;
  }
  bool Seek(int64_t frame) override {
    if (frame > holds_) return false;
    at_ = frame;
    return true;
  }

 private:
  int64_t holds_;
  int64_t at_ = 0;
};

}  // namespace

// A damaged stream that decodes less than its header claims, looping back to
// a point it cannot reach: the mixer once spun for ever there. Now the
// stream's length becomes what it really held, and the play loops within it.
TEST(SoundMixerTest, ALoopPointBeyondADamagedStreamNeverHangsTheMixer) {
  SoundMixer mixer;
  auto sound = std::make_unique<MixerSound>();
  sound->data = std::make_shared<SoundData>();
  sound->data->bytes = std::make_shared<const std::vector<uint8_t>>(1, 0);
  sound->data->frames = 4000;
  sound->loopPos = 2000;  // beyond the 1000 frames it holds
  sound->voices.resize(1);
  sound->voices[0].decoder = std::make_unique<ShortStream>(1000);
  StartVoiceLocked(*sound, true, true);
  MixerSound& s = *sound;
  mixer.sounds[1] = std::move(sound);
  std::vector<float> out(4096 * 2, 0.0f);
  MixSoundsLocked(mixer, out.data(), 4096);
  EXPECT_EQ(s.data->frames, 1000);
  EXPECT_TRUE(s.voices[0].active);
  EXPECT_FLOAT_EQ(out[999 * 2], 0.25f);
  EXPECT_FLOAT_EQ(out[1000 * 2], 0.25f);  // from the top again
  EXPECT_FLOAT_EQ(out[4095 * 2 + 1], 0.25f);
}

// Two MP3 streams stitched together, the first in layer I (384-sample frames)
// and the second in layer III (1152-sample frames): the decoder sized its
// buffers for the first and must not decode the second into them. The sound
// ends where the first stream ends.
TEST(SoundDecoderTest, AnMp3WhoseLayerChangesMidwayEndsAtTheChange) {
  // Silent layer I frames, MPEG-1, 32 kbit/s, 44100 Hz, mono: 32 bytes each.
  std::vector<uint8_t> bytes;
  const int32_t layerOneFrames = 40;
  for (int32_t i = 0; i < layerOneFrames; ++i) {
    const uint8_t header[4] = {0xFF, 0xFF, 0x10, 0xC0};
    bytes.insert(bytes.end(), header, header + 4);
    bytes.insert(bytes.end(), 28, 0);
  }
  const std::vector<uint8_t> layerThree = Mp3File(ToneSamples(44100, 44100, 440.0, 0.5), 44100);
  ASSERT_FALSE(layerThree.empty());
  bytes.insert(bytes.end(), layerThree.begin(), layerThree.end());

  std::string error;
  auto decoder = OpenSoundDecoder(std::make_shared<const std::vector<uint8_t>>(bytes), &error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->rate, 44100);
  std::vector<float> chunk(4096 * 2);
  int64_t total = 0;
  double peak = 0;
  for (int64_t got; (got = decoder->Read(chunk.data(), 4096)) > 0;) {
    for (int64_t i = 0; i < got * 2; ++i) peak = std::max(peak, std::fabs(static_cast<double>(chunk[i])));
    total += got;
    ASSERT_LE(total, 44100);
  }
  EXPECT_LE(total, layerOneFrames * 384);
  EXPECT_EQ(peak, 0.0);  // the tone of the second stream is never heard
}
