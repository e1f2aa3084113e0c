// Seeds for sound_decode_fuzz: a short tone in every format the mixer reads,
// with loop comments where the format carries them.
#include "registry.h"
#include "support/writers/sound_files.h"

namespace {

void WriteSeeds(const SeedFolder& out) {
  const std::vector<float> tone = ToneSamples(2000, 22050, 440.0);
  const std::vector<std::string> loop = {"LOOPSTART=100", "LOOPLENGTH=1500"};
  out.Write("tone.wav", WaveFile16(tone, 22050));
  out.Write("tone.ogg", VorbisFile(tone, 22050, loop));
  out.Write("tone.opus", OpusFile(ToneSamples(2000, 48000, 440.0), loop));
  out.Write("tone.mp3", Mp3File(tone, 22050));
}

SeedRegistration reg("sound_decode_fuzz", WriteSeeds);

}  // namespace
