// One stream of a movie file as FFmpeg decodes it: the file's bytes read
// from memory, the demuxer over them, and the decoder of one stream (the
// pictures or the sound track) with a frame and a packet to decode through.
// The pictures and the sound track each open their own over the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/movies/ffmpeg_library.h"
#include "platform/movies/movie_io.h"

enum class MovieOpenResult {
  Opened,
  NoStream,  // the file holds no stream of that kind that FFmpeg can decode
  Failed,    // not a movie FFmpeg reads, damaged, or memory short
};

struct MovieStreamDecoder {
  MovieMemoryFile file;  // `io` reads it: the decoder stays where it was made
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;  // the decoded stream's index in `format`

  MovieStreamDecoder() = default;
  MovieStreamDecoder(const MovieStreamDecoder&) = delete;
  MovieStreamDecoder& operator=(const MovieStreamDecoder&) = delete;
  ~MovieStreamDecoder() { Close(); }

  // Opens the bytes (FFmpeg loaded) and the decoder of their best stream of
  // `kind`. Every allocation is checked; unless it opened, all it made is
  // freed again and the decoder holds nothing.
  MovieOpenResult Open(std::shared_ptr<const std::vector<uint8_t>> bytes, AVMediaType kind);
  // Frees all that is held.
  void Close();
  // Decodes the stream's next frame into `frame`, reading packets as the
  // decoder asks for them (and draining it at the end of the file); false
  // at the end of the stream or on a decoding error.
  bool ReceiveFrame();

 private:
  MovieOpenResult OpenParts(AVMediaType kind);
};
