// The stream table, the forwarding operations of data-file handles and the
// memory streams.
#include "data/files/stream_functions.h"

#include <cstring>
#include <limits>

void InstallStreamFunctions(const StreamFunctions& set) { gStreamFunctions = set; }

void InstallPlainStreamFunctions() { InstallStreamFunctions(PlainStreamFunctions()); }

bool SameStreamFunctions(const StreamFunctions& a, const StreamFunctions& b) {
  return a.Open == b.Open && a.Close == b.Close && a.Tell == b.Tell && a.Seek == b.Seek && a.Read == b.Read &&
         a.Eof == b.Eof && a.IdleCheck == b.IdleCheck && a.IsArchive == b.IsArchive && a.ChDir == b.ChDir &&
         a.GetDir == b.GetDir && a.GetDirS == b.GetDirS && a.FindFirst == b.FindFirst && a.FindNext == b.FindNext &&
         a.FindClose == b.FindClose;
}

namespace {

// ---- FileStreamOps: forward to the table as it is at the moment of the call.

uint64_t ForwardTell(StreamValue stream) { return gStreamFunctions.Tell(stream); }
int32_t ForwardSeek(StreamValue stream, int64_t offset, int32_t origin) {
  return gStreamFunctions.Seek(stream, offset, origin);
}
size_t ForwardRead(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream) {
  return gStreamFunctions.Read(buffer, blockSize, blockCount, stream);
}
int32_t ForwardEof(StreamValue stream) { return gStreamFunctions.Eof(stream); }
int32_t ForwardIdleCheck(StreamValue stream) { return gStreamFunctions.IdleCheck(stream); }
int32_t ForwardClose(StreamValue stream) { return gStreamFunctions.Close(stream); }

// ---- Memory streams.

MemoryStream* AsMemory(StreamValue stream) { return reinterpret_cast<MemoryStream*>(stream); }

uint64_t MemoryTell(StreamValue stream) { return stream ? AsMemory(stream)->position : 0; }

int32_t MemorySeek(StreamValue stream, int64_t offset, int32_t origin) {
  if (!stream) return -1;
  MemoryStream& m = *AsMemory(stream);
  int64_t base = 0;
  if (origin == 1)
    base = m.position;
  else if (origin == 2)
    base = m.size;
  else if (origin != 0)
    offset = 0;  // any other origin means position 0
  int64_t target = base;
  if (offset > 0 && target > std::numeric_limits<int64_t>::max() - offset)
    target = m.size;
  else
    target += offset;
  if (target < 0) target = 0;
  if (target > static_cast<int64_t>(m.size)) target = m.size;
  m.position = static_cast<uint32_t>(target);
  m.endFlag = 0;
  return 0;
}

size_t MemoryRead(void* buffer, size_t blockSize, size_t blockCount, StreamValue stream) {
  if (!stream) return 0;
  MemoryStream& m = *AsMemory(stream);
  if (m.position >= m.size) {
    m.endFlag = 1;
    return 0;
  }
  if (blockSize == 0) return 0;
  size_t left = m.size - m.position;
  if (blockCount > left / blockSize) blockCount = left / blockSize;
  // Fewer bytes left than one block: nothing is read and the end is met, as
  // with a plain file (a caller never sees a block it did not get).
  if (blockCount == 0) {
    m.endFlag = 1;
    return 0;
  }
  size_t bytes = blockSize * blockCount;
  if (buffer && m.data) std::memcpy(buffer, m.data + m.position, bytes);
  m.position += static_cast<uint32_t>(bytes);
  m.endFlag = 0;
  return blockCount;
}

int32_t MemoryEof(StreamValue stream) { return stream && AsMemory(stream)->endFlag ? 1 : 0; }
int32_t MemoryIdleCheck(StreamValue) { return 1; }
int32_t MemoryClose(StreamValue stream) {
  delete AsMemory(stream);
  return 0;
}

}  // namespace

const StreamOps FileStreamOps = {ForwardTell, ForwardSeek, ForwardRead, ForwardEof, ForwardIdleCheck, ForwardClose};

const StreamOps MemoryStreamOps = {MemoryTell, MemorySeek, MemoryRead, MemoryEof, MemoryIdleCheck, MemoryClose};

StreamValue OpenMemoryStream(const void* data, uint32_t size) {
  auto* m = new MemoryStream;
  m->data = static_cast<const uint8_t*>(data);
  m->size = data ? size : 0;
  return reinterpret_cast<StreamValue>(m);
}
