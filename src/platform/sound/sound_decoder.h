// Decoders of the sound formats, chosen by the file's signature. Each turns
// shared file bytes into interleaved stereo float frames at the file's own
// rate; mono files are spread to both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  int32_t rate = 0;
  int64_t frames = -1;  // -1 when the format cannot tell
  // "LOOPSTART=" / "LOOPLENGTH=" comments in samples; -1 when absent.
  int64_t loopStart = -1;
  int64_t loopLength = -1;
  // Up to `count` frames into `stereo`; the frames read (0 at the end).
  virtual int64_t Read(float* stereo, int64_t count) = 0;
  virtual bool Seek(int64_t frame) = 0;
};

enum class SoundFormat { Unknown, Vorbis, Opus, Mp3, Wave };

SoundFormat DetectSoundFormat(const uint8_t* bytes, size_t size);
// Opens a decoder over the bytes (kept alive by the decoder); null with a
// reason in `error` when the data is not a sound it can read.
std::unique_ptr<SoundDecoder> OpenSoundDecoder(const SoundBytes& bytes, std::string* error);
using SoundDecoderOpener = std::unique_ptr<SoundDecoder> (*)(const SoundBytes& bytes, std::string* error);
// The sound track of a movie file (any container and codec FFmpeg reads).
std::unique_ptr<SoundDecoder> OpenMovieSoundDecoder(const SoundBytes& bytes, std::string* error);

std::unique_ptr<SoundDecoder> OpenVorbisDecoder(const SoundBytes& bytes, std::string* error);
std::unique_ptr<SoundDecoder> OpenOpusDecoder(const SoundBytes& bytes, std::string* error);
std::unique_ptr<SoundDecoder> OpenMp3Decoder(const SoundBytes& bytes, std::string* error);
std::unique_ptr<SoundDecoder> OpenWaveDecoder(const SoundBytes& bytes, std::string* error);

// The value of a "NAME=digits" comment, -1 when it is not that comment.
int64_t SoundLoopCommentValue(const char* comment, size_t length, const char* name);
