/*
 * Produces sound test inputs in memory. Tone and ramp generators make mono float samples. Writers
 * turn those samples into WAV by hand, into Ogg Vorbis and Ogg Opus through the codec libraries
 * and libogg pages, and into MP3 through libsndfile writing to a growable buffer. A one-note MIDI
 * file writer is included too. Put16, Put32 and PutText build the little-endian headers, and
 * AppendPage copies each finished Ogg page to the output.
 */
#include "support/writers/sound_files.h"

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// The low byte comes first; only the low 16 bits of v are kept.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// Input is clamped to [-1, 1] before scaling, so 1.5 becomes 32767 and -1.0 becomes -32767, never
// -32768.
int16_t ToPcm(float v) { return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<float> ToneSamples(int32_t frames, int32_t rate, double hz, double amplitude) {
  std::vector<float> s(static_cast<size_t>(frames));
  // At rate 8000 and hz 1000, every 8 samples make one period.
  for (int32_t i = 0; i < frames; ++i) s[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
  return s;
}

std::vector<float> RampSamples(int32_t frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  // This is a sawtooth from -0.5 rising to just under 0.5, wrapping every 20000 samples: sample
  // 10000 is 0.
  for (int32_t i = 0; i < frames; ++i) s[i] = static_cast<float>((i % 20000) / 20000.0 - 0.5);
  return s;
}

std::vector<uint8_t> WaveFile16(const std::vector<float>& mono, int32_t rate) {
  std::vector<uint8_t> out;
  const uint32_t data = static_cast<uint32_t>(mono.size() * 2);
  PutText(out, "RIFF");
  // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the data.
  Put32(out, 36 + data);
  PutText(out, "WAVEfmt ");
  Put32(out, 16);
  // The format is PCM (1) with one channel, a byte rate of rate * 2, a block align of 2 and 16
  // bits.
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutText(out, "data");
  Put32(out, data);
  for (float v : mono) Put16(out, static_cast<uint16_t>(ToPcm(v)));
  return out;
}

std::vector<uint8_t> VorbisFile(const std::vector<float>& mono, int32_t rate,
                                const std::vector<std::string>& comments) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, 1, rate, 0.4f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const auto& c : comments) vorbis_comment_add(&vc, c.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComment);
  ogg_stream_packetin(&os, &headerCode);
  // The three header packets are flushed onto pages of their own before any audio data.
  std::vector<uint8_t> out;
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  size_t at = 0;
  bool done = false;
  while (!done) {
    // Samples are fed 1024 at a time. Once all are in, n is 0, and wrote(0) marks the end of input
    // so the encoder emits its last blocks.
    const size_t n = std::min<size_t>(1024, mono.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::memcpy(buffer[0], mono.data() + at, n * sizeof(float));
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    // Each ready block is analysed and its packets are pushed into the Ogg stream, writing full
    // pages as they form. The outer loop ends when a page carries the end-of-stream flag.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
    // If end of input has produced no end-of-stream page yet, the remaining data is flushed and
    // the loop ends anyway.
    if (n == 0 && !done) {
      while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
      done = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<uint8_t> OpusFile(const std::vector<float>& mono, const std::vector<std::string>& comments) {
  constexpr int kFrame = 960;  // 20 ms at 48 kHz
  int error = 0;
  // The encoder runs at 48 kHz mono, so the samples are taken as 48 kHz.
  OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &error);
  opus_encoder_ctl(enc, OPUS_SET_BITRATE(96000));
  opus_int32 lookahead = 0;
  opus_encoder_ctl(enc, OPUS_GET_LOOKAHEAD(&lookahead));
  // The look-ahead is used both as the pre-skip in the head and in the final granule position.
  const int kPreSkip = lookahead;
  ogg_stream_state os;
  ogg_stream_init(&os, 2);
  std::vector<uint8_t> out;
  ogg_page page;
  // This wraps bytes as an ogg_packet pointing into the vector. ogg_stream_packetin copies the
  // data into the stream.
  auto packetIn = [&](std::vector<uint8_t>& bytes, bool bos, bool eos, int64_t granule, int64_t number) {
    ogg_packet p{};
    p.packet = bytes.data();
    p.bytes = static_cast<long>(bytes.size());
    p.b_o_s = bos;
    p.e_o_s = eos;
    p.granulepos = granule;
    p.packetno = number;
    ogg_stream_packetin(&os, &p);
  };
  std::vector<uint8_t> head;
  PutText(head, "OpusHead");
  // These are version 1 and one channel, followed by the pre-skip, the input rate 48000, a gain of
  // 0 and channel mapping family 0.
  head.push_back(1);
  head.push_back(1);
  Put16(head, kPreSkip);
  Put32(head, 48000);
  Put16(head, 0);
  head.push_back(0);
  // The head is packet 0 and begins the stream; the tags follow as packet 1. Each is flushed onto
  // its own page.
  packetIn(head, true, false, 0, 0);
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  std::vector<uint8_t> tags;
  PutText(tags, "OpusTags");
  // The vendor length is 4, followed by the vendor "test", then the comment count and each
  // length-prefixed comment.
  Put32(tags, 4);
  PutText(tags, "test");
  Put32(tags, static_cast<uint32_t>(comments.size()));
  for (const auto& c : comments) {
    Put32(tags, static_cast<uint32_t>(c.size()));
    PutText(tags, c.c_str());
  }
  packetIn(tags, false, false, 0, 1);
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  // The encoder's look-ahead is the pre-skip the decoder drops; zeros at the
  // end push the last samples out.
  std::vector<float> input(mono);
  input.insert(input.end(), kPreSkip, 0.0f);
  const int64_t total = static_cast<int64_t>(mono.size());
  int64_t number = 2;
  // Short frames are zero-padded: 2000 input samples give frames at 0, 960 and 1920, the last
  // holding 80 samples and 880 zeros.
  for (size_t at = 0; at < input.size(); at += kFrame) {
    float frame[kFrame] = {};
    std::copy_n(input.begin() + at, std::min<size_t>(kFrame, input.size() - at), frame);
    std::vector<uint8_t> packet(4000);
    int n = opus_encode_float(enc, frame, kFrame, packet.data(), static_cast<opus_int32>(packet.size()));
    // A negative encoder result leaves an empty packet.
    packet.resize(static_cast<size_t>(std::max(n, 0)));
    const bool last = at + kFrame >= input.size();
    // Granules count 48 kHz samples, including the pre-skip. The last packet ends at total +
    // pre-skip, so 1000 samples with pre-skip 312 end at 1312, trimming the padding.
    const int64_t granule = last ? total + kPreSkip : static_cast<int64_t>(at + kFrame);
    packetIn(packet, false, last, granule, number++);
    while (ogg_stream_pageout(&os, &page)) AppendPage(out, page);
  }
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  ogg_stream_clear(&os);
  opus_encoder_destroy(enc);
  return out;
}

namespace {

// This is an in-memory file for libsndfile: at is the current position, and writes past the end
// grow the buffer.
struct VirtualOut {
  std::vector<uint8_t> bytes;
  sf_count_t at = 0;
};

sf_count_t OutLength(void* user) { return static_cast<sf_count_t>(static_cast<VirtualOut*>(user)->bytes.size()); }
sf_count_t OutSeek(sf_count_t offset, int whence, void* user) {
  auto* o = static_cast<VirtualOut*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? o->at : static_cast<sf_count_t>(o->bytes.size());
  // Seeks before the start are clamped to 0. Seeks past the end are allowed, and a later write
  // zero-fills the gap through resize.
  o->at = std::max<sf_count_t>(0, base + offset);
  return o->at;
}
sf_count_t OutRead(void* ptr, sf_count_t count, void* user) {
  auto* o = static_cast<VirtualOut*>(user);
  // A read returns at most the bytes between the position and the end, and 0 past the end.
  sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(o->bytes.size()) - o->at, 0, count);
  std::memcpy(ptr, o->bytes.data() + o->at, static_cast<size_t>(n));
  o->at += n;
  return n;
}
sf_count_t OutWrite(const void* ptr, sf_count_t count, void* user) {
  auto* o = static_cast<VirtualOut*>(user);
  if (o->at + count > static_cast<sf_count_t>(o->bytes.size())) o->bytes.resize(static_cast<size_t>(o->at + count));
  std::memcpy(o->bytes.data() + o->at, ptr, static_cast<size_t>(count));
  o->at += count;
  return count;
}
sf_count_t OutTell(void* user) { return static_cast<VirtualOut*>(user)->at; }

}  // namespace

std::vector<uint8_t> Mp3File(const std::vector<float>& mono, int32_t rate) {
  VirtualOut out;
  SF_VIRTUAL_IO io{OutLength, OutSeek, OutRead, OutWrite, OutTell};
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &out);
  // If libsndfile cannot open MPEG Layer III output, the result is an empty vector.
  if (!f) return {};
  sf_writef_float(f, mono.data(), static_cast<sf_count_t>(mono.size()));
  // sf_close completes the stream, so the bytes are returned only after it.
  sf_close(f);
  return out.bytes;
}

std::vector<uint8_t> OneNoteMidiFile(int32_t key, int32_t velocity, int32_t ticks) {
  std::vector<uint8_t> track;
  // This writes a variable-length quantity: 7 bits per byte, the high bit set on all but the last
  // byte, most significant first. For example, 480 becomes 0x83 0x60.
  auto delta = [&](uint32_t v) {
    uint8_t b[4];
    int n = 0;
    b[n++] = v & 0x7F;
    while (v >>= 7) b[n++] = 0x80 | (v & 0x7F);
    while (n) track.push_back(b[--n]);
  };
  delta(0);
  track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us a quarter
  delta(0);
  track.insert(track.end(), {0xC0, 0x00});  // piano
  delta(0);
  track.insert(track.end(), {0x90, uint8_t(key), uint8_t(velocity)});
  delta(static_cast<uint32_t>(ticks));
  // The note-off comes `ticks` ticks after the note-on, with release velocity 64.
  track.insert(track.end(), {0x80, uint8_t(key), 0x40});
  delta(0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out;
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  };
  PutText(out, "MThd");
  be32(6);
  // This is format 0 with one track and 480 ticks per quarter note (0x01E0).
  out.insert(out.end(), {0, 0, 0, 1, 0x01, 0xE0});
  PutText(out, "MTrk");
  // The track is built first because its length is needed in the chunk header.
  be32(static_cast<uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}
