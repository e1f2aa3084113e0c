#include "platform/movies/movie_decoder.h"

#include <utility>

MovieOpenResult MovieStreamDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes, AVMediaType kind) {
  Close();
  file.bytes = std::move(bytes);
  const MovieOpenResult result = OpenParts(kind);
  if (result != MovieOpenResult::Opened) Close();
  return result;
}

MovieOpenResult MovieStreamDecoder::OpenParts(AVMediaType kind) {
  format = Ffmpeg().avformat_alloc_context();
  if (format == nullptr) return MovieOpenResult::Failed;
  constexpr int kBufferSize = 1 << 16;
  auto* buffer = static_cast<uint8_t*>(Ffmpeg().av_malloc(kBufferSize));
  if (buffer == nullptr) return MovieOpenResult::Failed;
  io = Ffmpeg().avio_alloc_context(buffer, kBufferSize, 0, &file, MovieReadPacket, nullptr, MovieSeekFile);
  if (io == nullptr) {
    Ffmpeg().av_free(buffer);
    return MovieOpenResult::Failed;
  }
  // Given to the format context only as it opens: closing a context that
  // never opened would close its I/O context as a file of FFmpeg's own. A
  // failed open frees the format context and clears `format`; the I/O
  // context stays ours.
  format->pb = io;
  if (Ffmpeg().avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return MovieOpenResult::Failed;
  if (Ffmpeg().avformat_find_stream_info(format, nullptr) < 0) return MovieOpenResult::Failed;
  const AVCodec* decoder = nullptr;
  stream = Ffmpeg().av_find_best_stream(format, kind, -1, -1, &decoder, 0);
  if (stream < 0 || decoder == nullptr) return MovieOpenResult::NoStream;
  codec = Ffmpeg().avcodec_alloc_context3(decoder);
  if (codec == nullptr || Ffmpeg().avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
      Ffmpeg().avcodec_open2(codec, decoder, nullptr) < 0) {
    return MovieOpenResult::Failed;
  }
  frame = Ffmpeg().av_frame_alloc();
  packet = Ffmpeg().av_packet_alloc();
  if (frame == nullptr || packet == nullptr) return MovieOpenResult::Failed;
  return MovieOpenResult::Opened;
}

void MovieStreamDecoder::Close() {
  // Only what is held is freed: an empty decoder needs no FFmpeg loaded.
  if (packet != nullptr) Ffmpeg().av_packet_free(&packet);
  if (frame != nullptr) Ffmpeg().av_frame_free(&frame);
  if (codec != nullptr) Ffmpeg().avcodec_free_context(&codec);
  if (format != nullptr) Ffmpeg().avformat_close_input(&format);
  if (io != nullptr) {
    Ffmpeg().av_freep(&io->buffer);
    Ffmpeg().avio_context_free(&io);
  }
  stream = -1;
  file = MovieMemoryFile{};
}

bool MovieStreamDecoder::ReceiveFrame() {
  for (;;) {
    int result = Ffmpeg().avcodec_receive_frame(codec, frame);
    if (result == 0) return true;
    if (result != AVERROR(EAGAIN)) return false;  // the end, or an error
    result = Ffmpeg().av_read_frame(format, packet);
    if (result < 0) {
      Ffmpeg().avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
      continue;
    }
    if (packet->stream_index == stream) Ffmpeg().avcodec_send_packet(codec, packet);
    Ffmpeg().av_packet_unref(packet);
  }
}
