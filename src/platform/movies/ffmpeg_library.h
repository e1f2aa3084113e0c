// FFmpeg's libraries, loaded when the first movie opens rather than at
// start-up: they and what they pull in are most of the program's shared
// libraries, and most games show no movie. The calls go through this table.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/shared_library.h"

// clang-format off
#define VARN_FFMPEG_FUNCTIONS(X)   \
  X(av_malloc)                     \
  X(av_free)                       \
  X(av_freep)                      \
  X(av_channel_layout_default)     \
  X(av_frame_alloc)                \
  X(av_frame_free)                 \
  X(av_packet_alloc)               \
  X(av_packet_free)                \
  X(av_packet_unref)               \
  X(avcodec_alloc_context3)        \
  X(avcodec_free_context)          \
  X(avcodec_parameters_to_context) \
  X(avcodec_open2)                 \
  X(avcodec_send_packet)           \
  X(avcodec_receive_frame)         \
  X(avcodec_flush_buffers)         \
  X(avio_alloc_context)            \
  X(avio_context_free)             \
  X(avformat_alloc_context)        \
  X(avformat_open_input)           \
  X(avformat_find_stream_info)     \
  X(avformat_close_input)          \
  X(av_find_best_stream)           \
  X(av_read_frame)                 \
  X(av_seek_frame)                 \
  X(sws_getCachedContext)          \
  X(sws_scale)                     \
  X(sws_freeContext)               \
  X(swr_alloc_set_opts2)           \
  X(swr_init)                      \
  X(swr_free)                      \
  X(swr_get_out_samples)           \
  X(swr_convert)
// clang-format on

struct FfmpegLibrary {
  VARN_FFMPEG_FUNCTIONS(VARN_LIBRARY_MEMBER)
};

// Loads the libraries on the first call (later calls give the same answer);
// null when they or one of the functions cannot be loaded.
const FfmpegLibrary* LoadFfmpeg();
// The table once LoadFfmpeg() has given it.
const FfmpegLibrary& Ffmpeg();
