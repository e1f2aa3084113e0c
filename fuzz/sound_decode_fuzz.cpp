// The sound decoders (Ogg Vorbis, Ogg Opus, MP3, WAV, chosen by signature)
// on arbitrary bytes: refused or decoded to the end, never a crash, a hang or
// a huge allocation. The loop comments and a seek are exercised too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  std::string error;
  std::unique_ptr<SoundDecoder> decoder = OpenSoundDecoder(bytes, &error);
  if (!decoder) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (decoder->rate <= 0) __builtin_trap();
  std::vector<float> chunk(4096 * 2);
  // Bounded: a fuzzed header may claim hours of sound.
  int64_t total = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const int64_t got = decoder->Read(chunk.data(), 4096);
    if (got < 0 || got > 4096) __builtin_trap();
    if (got == 0) break;
    total += got;
  }
  decoder->Seek(total / 2);
  decoder->Read(chunk.data(), 4096);
  return 0;
}
