// FFmpeg reads a movie file from memory through these I/O callbacks: the
// whole file's bytes (shared by the pictures' and the sound track's readers)
// and each reader's own position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct MovieMemoryFile {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  int64_t pos = 0;
};

// avio_alloc_context's read and seek callbacks; `file` is a MovieMemoryFile.
int MovieReadPacket(void* file, uint8_t* buffer, int size);
int64_t MovieSeekFile(void* file, int64_t offset, int whence);
