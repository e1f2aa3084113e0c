/*
 * Picks a decoder for sound bytes by their leading signature and parses the numbers in loop
 * comments. OpenSoundDecoder refuses null or empty bytes, asks DetectSoundFormat which format the
 * first bytes announce, and passes the bytes to that format's opener. An unknown signature gives
 * null and a reason. Only the leading bytes are checked, so damaged data of a known format fails
 * later, in that format's opener.
 */
#include "platform/sound/sound_decoder.h"

#include <cstring>

namespace {

// True when `text` lies at offset `at`; bytes beyond `size` are never read.
bool Starts(const uint8_t* bytes, size_t size, size_t at, const char* text) {
  size_t n = std::strlen(text);
  return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

// An MPEG audio frame header: sync, a layer, a bit rate and a sample rate
// that are not reserved.
bool MpegFrameAt(const uint8_t* p, size_t size, size_t at) {
  if (size < at + 4) return false;
  const uint8_t* h = p + at;
  return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x06) != 0 && (h[2] & 0xF0) != 0xF0 && (h[2] & 0x0C) != 0x0C;
}

}  // namespace

SoundFormat DetectSoundFormat(const uint8_t* bytes, size_t size) {
  if (Starts(bytes, size, 0, "OggS")) {
    // The first page holds the identification header of the stream.
    if (size >= 27) {
      size_t segments = bytes[26];
      size_t body = 27 + segments;
      if (Starts(bytes, size, body, "\x01vorbis")) return SoundFormat::Vorbis;
      if (Starts(bytes, size, body, "OpusHead")) return SoundFormat::Opus;
    }
    return SoundFormat::Unknown;
  }
  if ((Starts(bytes, size, 0, "RIFF") || Starts(bytes, size, 0, "RF64")) && Starts(bytes, size, 8, "WAVE"))
    return SoundFormat::Wave;
  // A file starting with ID3 tags, or one starting right on a frame header, counts as MP3;
  // anything else is unknown.
  if (Starts(bytes, size, 0, "ID3") || MpegFrameAt(bytes, size, 0)) return SoundFormat::Mp3;
  return SoundFormat::Unknown;
}

std::unique_ptr<SoundDecoder> OpenSoundDecoder(const SoundBytes& bytes, std::string* error) {
  if (!bytes || bytes->empty()) {
    if (error) *error = "empty sound data";
    return nullptr;
  }
  switch (DetectSoundFormat(bytes->data(), bytes->size())) {
    case SoundFormat::Vorbis: return OpenVorbisDecoder(bytes, error);
    case SoundFormat::Opus: return OpenOpusDecoder(bytes, error);
    case SoundFormat::Mp3: return OpenMp3Decoder(bytes, error);
    case SoundFormat::Wave: return OpenWaveDecoder(bytes, error);
    case SoundFormat::Unknown: break;
  }
  if (error) *error = "unsupported sound format (not Ogg Vorbis, Ogg Opus, MP3 or WAV)";
  return nullptr;
}

int64_t SoundLoopCommentValue(const char* comment, size_t length, const char* name) {
  size_t n = std::strlen(name);
  if (length < n || std::memcmp(comment, name, n) != 0) return -1;
  int64_t value = 0;
  // Reads the digits after the name and stops at the first other character: "LOOPSTART=4410 x"
  // gives 4410, a bare "LOOPSTART=" gives 0, and a value growing beyond 2^40 gives -1.
  for (size_t i = n; i < length && comment[i] >= '0' && comment[i] <= '9'; ++i) {
    value = value * 10 + (comment[i] - '0');
    if (value > (int64_t{1} << 40)) return -1;
  }
  return value;
}
