// MP3 through libmpg123 and WAV (with the variants libsndfile reads) from
// the shared bytes in memory.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sound/sndfile_library.h"
#include "platform/sound/sound_decoder.h"

namespace {

// The file's bytes and a read offset, shared by the mpg123 and libsndfile callbacks. Sizes and
// offsets are 64-bit, so both libraries' offset types convert to them.
struct MemoryReader {
  SoundBytes bytes;
  int64_t at = 0;
  int64_t Size() const { return static_cast<int64_t>(bytes->size()); }
  // Copies at most `count` bytes, fewer near the end: with 100 bytes left and a request for 4096,
  // 100 are copied. Past the end the clamp gives 0.
  int64_t ReadInto(void* out, int64_t count) {
    int64_t n = std::clamp<int64_t>(Size() - at, 0, count);
    if (n == 0) return 0;  // an empty vector's data() may be null
    std::memcpy(out, bytes->data() + at, static_cast<size_t>(n));
    at += n;
    return n;
  }
  // Returns the new offset, or -1 without moving when the target falls before the start or after
  // the end; both libraries take a negative result as a failed seek.
  int64_t SeekTo(int64_t offset, int whence) {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at : Size();
    int64_t to = base + offset;
    if (to < 0 || to > Size()) return -1;
    at = to;
    return at;
  }
};

// Adapters with the signatures that mpg123_replace_reader_handle expects; `source` is the
// decoder's reader.
ssize_t Mp3Read(void* source, void* out, size_t count) {
  return static_cast<ssize_t>(static_cast<MemoryReader*>(source)->ReadInto(out, static_cast<int64_t>(count)));
}
off_t Mp3Seek(void* source, off_t offset, int whence) {
  return static_cast<off_t>(static_cast<MemoryReader*>(source)->SeekTo(offset, whence));
}

class Mp3Decoder final : public SoundDecoder {
 public:
  ~Mp3Decoder() override {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
    }
  }

  bool Open(const SoundBytes& bytes, std::string* error) {
    // mpg123_init runs once per process, on the first MP3 opened, whichever thread opens it.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    reader_.bytes = bytes;
    int status = 0;
    handle_ = mpg123_new(nullptr, &status);
    if (!handle_) return Fail(error);
    // Streams stitched from differently shaped MPEG streams end at the seam:
    // the library sizes its buffers for the first frame's layer and would
    // decode a longer frame of another layer past them.
    mpg123_param(handle_, MPG123_FLAGS,
                 MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0);
    // Gapless decoding trims the encoder's padding at the start and end, so loop points given in
    // samples line up with the music.
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
    if (mpg123_replace_reader_handle(handle_, Mp3Read, Mp3Seek, nullptr) != MPG123_OK) return Fail(error);
    if (mpg123_open_handle(handle_, &reader_) != MPG123_OK) return Fail(error);
    long r = 0;
    int ch = 0, enc = 0;
    // The first decoded format gives the file's rate; the channel count and encoding reported here
    // are replaced next.
    if (mpg123_getformat(handle_, &r, &ch, &enc) != MPG123_OK || r <= 0) return Fail(error);
    // Clears every accepted output format and then allows only stereo 32-bit float at the file's
    // rate, so Read always receives interleaved stereo floats.
    mpg123_format_none(handle_);
    mpg123_format(handle_, r, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    rate = static_cast<int32_t>(r);
    // Scanning the whole stream makes mpg123_length exact rather than an estimate from the first
    // frames.
    mpg123_scan(handle_);
    off_t total = mpg123_length(handle_);
    frames = total >= 0 ? static_cast<int64_t>(total) : -1;
    return true;
  }

  // mpg123_read counts bytes, so count frames are count × 8 bytes. A short read at the end returns
  // the frames it got. Any status other than OK, DONE or NEW_FORMAT returns 0, which ends the
  // play.
  int64_t Read(float* stereo, int64_t count) override {
    size_t got = 0;
    int status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(stereo),
                             static_cast<size_t>(count) * 2 * sizeof(float), &got);
    if (status != MPG123_OK && status != MPG123_DONE && status != MPG123_NEW_FORMAT) return 0;
    return static_cast<int64_t>(got / (2 * sizeof(float)));
  }

  // mpg123_seek takes a sample offset and returns the new offset, or a negative error.
  bool Seek(int64_t frame) override { return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0; }

 private:
  bool Fail(std::string* error) {
    if (error) *error = "damaged MP3 data";
    return false;
  }
  MemoryReader reader_;
  mpg123_handle* handle_ = nullptr;
};

sf_count_t WaveLength(void* source) { return static_cast<MemoryReader*>(source)->Size(); }
sf_count_t WaveSeek(sf_count_t offset, int whence, void* source) {
  return static_cast<MemoryReader*>(source)->SeekTo(offset, whence);
}
sf_count_t WaveRead(void* out, sf_count_t count, void* source) {
  return static_cast<MemoryReader*>(source)->ReadInto(out, count);
}
// Nothing is written: the file is opened in SFM_READ mode only.
sf_count_t WaveWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t WaveTell(void* source) { return static_cast<MemoryReader*>(source)->at; }

class WaveDecoder final : public SoundDecoder {
 public:
  ~WaveDecoder() override {
    if (file_) library_->sf_close(file_);
  }

  bool Open(const SoundBytes& bytes, std::string* error) {
    // libsndfile is loaded at run time. Without it every WAV load fails with the reason below,
    // while the other decoders do not use it.
    library_ = LoadSndfile();
    if (!library_) {
      if (error) *error = std::string("WAV sounds cannot be played: ") + kSndfileLibraryName + " could not be loaded";
      return false;
    }
    reader_.bytes = bytes;
    SF_VIRTUAL_IO io{WaveLength, WaveSeek, WaveRead, WaveWrite, WaveTell};
    SF_INFO info{};
    file_ = library_->sf_open_virtual(&io, SFM_READ, &info, &reader_);
    // Besides a failed open, this refuses a rate or channel count of 0 or less, and more than 64
    // channels.
    if (!file_ || info.samplerate <= 0 || info.channels <= 0 || info.channels > 64) {
      if (error) *error = "damaged WAV data";
      return false;
    }
    rate = info.samplerate;
    channels_ = info.channels;
    // The length comes straight from the header as libsndfile reports it.
    frames = info.frames;
    return true;
  }

  int64_t Read(float* stereo, int64_t count) override {
    // Stereo files are already in the output layout and are read straight into it.
    if (channels_ == 2) return library_->sf_readf_float(file_, stereo, count);
    // Other channel counts go through a scratch buffer of at most 4096 frames of every channel.
    // For a 6-channel file that is 24576 floats: channels 0 and 1 become left and right and the
    // rest are dropped, while mono is copied to both sides.
    scratch_.resize(static_cast<size_t>(std::min<int64_t>(count, 4096)) * channels_);
    int64_t done = 0;
    while (done < count) {
      sf_count_t want = std::min<int64_t>(count - done, 4096);
      sf_count_t got = library_->sf_readf_float(file_, scratch_.data(), want);
      // 0 is the end and a negative value is an error; the frames read so far are returned.
      if (got <= 0) break;
      for (sf_count_t i = 0; i < got; ++i) {
        const float* f = &scratch_[static_cast<size_t>(i * channels_)];
        stereo[(done + i) * 2] = f[0];
        stereo[(done + i) * 2 + 1] = channels_ > 1 ? f[1] : f[0];
      }
      done += got;
    }
    return done;
  }

  bool Seek(int64_t frame) override { return library_->sf_seek(file_, frame, SEEK_SET) >= 0; }

 private:
  const SndfileLibrary* library_ = nullptr;
  MemoryReader reader_;
  SNDFILE* file_ = nullptr;
  int channels_ = 1;
  std::vector<float> scratch_;
};

}  // namespace

// Null when the data cannot be opened as MP3, with the reason in `error`.
std::unique_ptr<SoundDecoder> OpenMp3Decoder(const SoundBytes& bytes, std::string* error) {
  auto d = std::make_unique<Mp3Decoder>();
  if (!d->Open(bytes, error)) return nullptr;
  return d;
}

std::unique_ptr<SoundDecoder> OpenWaveDecoder(const SoundBytes& bytes, std::string* error) {
  auto d = std::make_unique<WaveDecoder>();
  if (!d->Open(bytes, error)) return nullptr;
  return d;
}
