/*
 * Serves FFmpeg's reads and seeks from one in-memory copy of the file; each reader moves only its
 * own `pos`, so the pictures and the sound track never disturb each other.
 */
#include "platform/movies/movie_io.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

int MovieReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* file = static_cast<MovieMemoryFile*>(opaque);
  const int64_t left = static_cast<int64_t>(file->bytes->size()) - file->pos;
  // Reading at or past the end gives FFmpeg's end-of-file code, never a count of zero.
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<int64_t>(left, size));
  std::memcpy(buffer, file->bytes->data() + file->pos, static_cast<size_t>(n));
  file->pos += n;
  return n;
}

int64_t MovieSeekFile(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<MovieMemoryFile*>(opaque);
  const int64_t size = static_cast<int64_t>(file->bytes->size());
  if ((whence & AVSEEK_SIZE) != 0) return size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file->pos; break;
    case SEEK_END: base = size; break;
    default: return -1;
  }
  const int64_t target = base + offset;
  // Seeking exactly to the size is allowed; beyond it or below zero fails and leaves `pos` as it
  // was.
  if (target < 0 || target > size) return -1;
  file->pos = target;
  return target;
}
