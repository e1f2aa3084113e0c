// The stream table, the forwarding operations of data-file handles and the
// memory streams.
#include "data/files/stream_functions.h"

#include <algorithm>
#include <cstring>

// Copies the set into the table, so later changes to `set` do not reach the table.
void InstallStreamFunctions(const StreamFunctions& set) { gStreamFunctions = set; }

void InstallPlainStreamFunctions() { InstallStreamFunctions(PlainStreamFunctions()); }

// Compares the function pointers slot by slot, letting a caller tell whether the table still holds
// a given set.
bool SameStreamFunctions(const StreamFunctions& a, const StreamFunctions& b) {
  return a.Open == b.Open && a.Close == b.Close && a.Tell == b.Tell && a.Seek == b.Seek && a.Read == b.Read &&
         a.Eof == b.Eof && a.IdleCheck == b.IdleCheck && a.IsArchive == b.IsArchive && a.ChDir == b.ChDir &&
         a.GetDir == b.GetDir && a.GetDirS == b.GetDirS && a.FindFirst == b.FindFirst && a.FindNext == b.FindNext &&
         a.FindClose == b.FindClose;
}

bool StreamSeekTarget(uint64_t position, uint64_t size, int64_t offset, int32_t origin, uint64_t& target) {
  __int128 base = 0;
  // Any origin other than 0, 1 or 2 is refused before target is written.
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position; break;
    case 2: base = size; break;
    default: return false;
  }
  // 128 bits hold any base plus any offset.
  const __int128 landed = std::clamp<__int128>(base + offset, 0, size);
  target = static_cast<uint64_t>(landed);
  return true;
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
  uint64_t target = 0;
  if (!StreamSeekTarget(m.position, m.size, offset, origin, target)) return -1;
  m.position = static_cast<uint32_t>(target);  // at most m.size
  // A successful seek clears the end flag, as fseek clears a file's end-of-file indicator.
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
  // A zero block size reads nothing and leaves the end flag as it was.
  if (blockSize == 0) return 0;
  size_t left = m.size - m.position;
  // Only whole blocks are read: with 10 bytes left, blockSize 4 and blockCount 5 read 2 blocks (8
  // bytes), and the last 2 bytes are left for a later read to meet the end.
  if (blockCount > left / blockSize) blockCount = left / blockSize;
  // Fewer bytes left than one block: nothing is read and the end is met, as
  // with a plain file (a caller never sees a block it did not get).
  if (blockCount == 0) {
    m.endFlag = 1;
    return 0;
  }
  size_t bytes = blockSize * blockCount;
  // With a null buffer or null data no bytes are copied, but the position still advances.
  if (buffer && m.data) std::memcpy(buffer, m.data + m.position, bytes);
  m.position += static_cast<uint32_t>(bytes);
  m.endFlag = 0;
  return blockCount;
}

int32_t MemoryEof(StreamValue stream) { return stream && AsMemory(stream)->endFlag ? 1 : 0; }
// A memory stream has no asynchronous work, so it always reports idle.
int32_t MemoryIdleCheck(StreamValue) { return 1; }
int32_t MemoryClose(StreamValue stream) {
  // Frees only the MemoryStream object; deleting a null stream value does nothing.
  delete AsMemory(stream);
  return 0;
}

}  // namespace

// Initialised by position, so the order must match StreamOps: Tell, Seek, Read, Eof, IdleCheck,
// Close.
const StreamOps FileStreamOps = {ForwardTell, ForwardSeek, ForwardRead, ForwardEof, ForwardIdleCheck, ForwardClose};

const StreamOps MemoryStreamOps = {MemoryTell, MemorySeek, MemoryRead, MemoryEof, MemoryIdleCheck, MemoryClose};

StreamValue OpenMemoryStream(const void* data, uint32_t size) {
  auto* m = new MemoryStream;
  m->data = static_cast<const uint8_t*>(data);
  // Null data gives size 0, so the first read meets the end.
  m->size = data ? size : 0;
  return reinterpret_cast<StreamValue>(m);
}
