// Ogg Vorbis through vorbisfile and Ogg Opus through opusfile, both reading
// from the shared bytes in memory; their comments give the loop points.
#include <opus/opusfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/sound/sound_decoder.h"

namespace {

// The bytes a decoder reads from, and its offset into them. Holding the shared pointer keeps the
// file's bytes alive as long as the decoder that owns the reader.
struct MemoryReader {
  SoundBytes bytes;
  size_t at = 0;
};

// Reads like fread, in whole items of `size` bytes and never past the end. With size 4 and 10
// bytes left, a request for 8 items copies 2 and leaves the last 2 bytes unread. At the end it
// returns 0, which vorbisfile takes as the end of the data.
size_t VorbisRead(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t left = r->bytes->size() - r->at;
  size_t items = std::min(count, left / size);
  if (items == 0) return 0;  // an empty vector's data() may be null
  std::memcpy(out, r->bytes->data() + r->at, items * size);
  r->at += items * size;
  return items;
}

// Moves the offset relative to the start, the current offset or the end. A target before 0 or
// beyond the last byte gives -1 and leaves the offset where it was; seeking exactly to the end is
// allowed.
int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(r->at)
                                      : static_cast<int64_t>(r->bytes->size());
  int64_t to = base + offset;
  if (to < 0 || to > static_cast<int64_t>(r->bytes->size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}

long VorbisTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

// Takes any comment list with count, texts and lengths, so Vorbis and Opus comments share one loop
// through CommentList. A name given twice keeps its last value, and a named comment whose value
// does not parse is ignored.
template <class Comments>
void ReadLoopComments(SoundDecoder& d, const Comments& comments) {
  for (int i = 0; i < comments.count; ++i) {
    const char* c = comments.texts[i];
    size_t n = static_cast<size_t>(comments.lengths[i]);
    if (int64_t v = SoundLoopCommentValue(c, n, "LOOPSTART="); v >= 0) d.loopStart = v;
    if (int64_t v = SoundLoopCommentValue(c, n, "LOOPLENGTH="); v >= 0) d.loopLength = v;
  }
}

// Both libraries keep their comments in these three parallel fields.
struct CommentList {
  int count;
  char** texts;
  int* lengths;
};

class VorbisStreamDecoder final : public SoundDecoder {
 public:
  ~VorbisStreamDecoder() override {
    if (open_) ov_clear(&file_);
  }

  bool Open(const SoundBytes& bytes, std::string* error) {
    reader_.bytes = bytes;
    // There is no close callback: the reader owns nothing the library must release, and the bytes
    // live on through the reader's shared pointer. The reader's address is handed to the library,
    // so the reader must not move while the file is open.
    ov_callbacks callbacks{VorbisRead, VorbisSeek, nullptr, VorbisTell};
    if (ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks) != 0) {
      if (error) *error = "damaged Ogg Vorbis data";
      return false;
    }
    // Set before the header checks so that a decoder refused below still has ov_clear run by its
    // destructor.
    open_ = true;
    vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->rate <= 0 || info->channels <= 0) {
      if (error) *error = "damaged Ogg Vorbis header";
      return false;
    }
    rate = static_cast<int32_t>(info->rate);
    channels_ = info->channels;
    ogg_int64_t total = ov_pcm_total(&file_, -1);
    // ov_pcm_total gives a negative error when the total cannot be told, which becomes -1 here.
    frames = total >= 0 ? total : -1;
    if (vorbis_comment* vc = ov_comment(&file_, -1))
      ReadLoopComments(*this, CommentList{vc->comments, vc->user_comments, vc->comment_lengths});
    return true;
  }

  int64_t Read(float* stereo, int64_t count) override {
    int64_t done = 0;
    while (done < count) {
      float** pcm = nullptr;
      int section = 0;
      // ov_read_float returns frames, up to 4096 per call, as one plane per channel. Only the
      // first two planes are used, and a mono plane feeds both sides.
      long got = ov_read_float(&file_, &pcm, static_cast<int>(std::min<int64_t>(count - done, 4096)), &section);
      // A hole is a gap in the data; the read goes on past it rather than ending the sound.
      if (got == OV_HOLE) continue;
      // 0 is the end of the stream and a negative value is an error; both end this read with what
      // was gathered so far.
      if (got <= 0) break;
      const float* left = pcm[0];
      const float* right = channels_ > 1 ? pcm[1] : pcm[0];
      for (long i = 0; i < got; ++i) {
        stereo[(done + i) * 2] = left[i];
        stereo[(done + i) * 2 + 1] = right[i];
      }
      done += got;
    }
    return done;
  }

  bool Seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

 private:
  MemoryReader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
  int channels_ = 1;
};

class OpusStreamDecoder final : public SoundDecoder {
 public:
  ~OpusStreamDecoder() override {
    if (file_) op_free(file_);
  }

  bool Open(const SoundBytes& bytes, std::string* error) {
    // Keeps the bytes alive, because op_open_memory reads that memory in place for as long as the
    // file is open.
    bytes_ = bytes;
    int status = 0;
    file_ = op_open_memory(bytes->data(), bytes->size(), &status);
    if (!file_) {
      if (error) *error = "damaged Ogg Opus data";
      return false;
    }
    rate = 48000;  // Opus always decodes at 48 kHz
    ogg_int64_t total = op_pcm_total(file_, -1);
    frames = total >= 0 ? total : -1;
    if (const OpusTags* tags = op_tags(file_, -1))
      ReadLoopComments(*this, CommentList{tags->comments, tags->user_comments, tags->comment_lengths});
    return true;
  }

  int64_t Read(float* stereo, int64_t count) override {
    int64_t done = 0;
    while (done < count) {
      int got =
          op_read_float_stereo(file_, stereo + done * 2, static_cast<int>(std::min<int64_t>(count - done, 8192) * 2));
      if (got == OP_HOLE) continue;
      if (got <= 0) break;
      done += got;
    }
    return done;
  }

  // Frame positions are counted at 48 kHz, the rate set in Open.
  bool Seek(int64_t frame) override { return op_pcm_seek(file_, frame) == 0; }

 private:
  SoundBytes bytes_;
  OggOpusFile* file_ = nullptr;
};

}  // namespace

// Null when Open fails, with the reason in `error`; the half-opened decoder is destroyed here.
std::unique_ptr<SoundDecoder> OpenVorbisDecoder(const SoundBytes& bytes, std::string* error) {
  auto d = std::make_unique<VorbisStreamDecoder>();
  if (!d->Open(bytes, error)) return nullptr;
  return d;
}

std::unique_ptr<SoundDecoder> OpenOpusDecoder(const SoundBytes& bytes, std::string* error) {
  auto d = std::make_unique<OpusStreamDecoder>();
  if (!d->Open(bytes, error)) return nullptr;
  return d;
}
