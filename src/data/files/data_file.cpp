// Data-file handles (platform handle kind 17, "File") and the narrow entry
// points of the layer.
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

#include "data/files/stream_functions.h"
#include "platform/data_files.h"
#include "platform/platform.h"

namespace {

// The record behind a "File" handle. Releasing the handle closes its stream.
struct DataFileHandle : PlatformHandleRecord {
  // Only 0 (normal) is ever set, which is why Dump always prints "Type:Normal".
  int32_t handleType = 0;  // 0 = normal, the only type made
  StreamOps ops = FileStreamOps;
  StreamValue stream = 0;
  int32_t handle = 0;

  // Closing the handle through PlatformCloseHandle destroys this record, so this is also how
  // DataFileOpen drops a record whose stream failed to open.
  ~DataFileHandle() override {
    if (stream) gStreamFunctions.Close(stream);
    stream = 0;
  }

  // Measures the size by seeking to the end (whence 2) and then seeks back (whence 0), so the
  // stream's position is unchanged. For example, position 100 in a 5000-byte file prints
  // "FileSize:5000 CurrentPos:100".
  std::string Dump() const override {
    int64_t size = 0;
    int64_t position = 0;
    if (stream) {
      position = static_cast<int64_t>(ops.Tell(stream));
      ops.Seek(stream, 0, 2);
      size = static_cast<int64_t>(ops.Tell(stream));
      ops.Seek(stream, position, 0);
    }
    char line[128];
    std::snprintf(line, sizeof line, "Handle:0x%08x Type:Normal    FileSize:%" PRId64 " CurrentPos:%" PRId64,
                  static_cast<unsigned>(handle), size, position);
    return line;
  }
};

// The registration check makes this cheap enough to run on every open.
void RegisterFileHandleKind() {
  if (PlatformIsHandleTypeRegistered(kDataFileHandleKind)) return;
  PlatformWriteLogWide(u"ファイルアクセス処理の初期化...");
  PlatformRegisterHandleType(kDataFileHandleKind, "File", kDataFileMaxHandles);
  PlatformWriteLogWide(u"成功\n");
}

FileInfoUtf8 NarrowInfo(const FileInfo& wide) {
  FileInfoUtf8 info;
  info.name = PlatformUtf16ToUtf8(wide.name);
  info.isDirectory = wide.isDirectory;
  info.size = wide.size;
  info.creationTime = wide.creationTime;
  info.lastWriteTime = wide.lastWriteTime;
  return info;
}

}  // namespace

// The handle is added before the stream opens so that the record knows its own number for Dump.
// Callers such as LoadReadBuffer take a return of 0 as failure.
int32_t DataFileOpen(std::string_view pathUtf8, int32_t async) {
  std::u16string path = PlatformUtf8ToUtf16(pathUtf8);
  RegisterFileHandleKind();
  auto record = std::make_unique<DataFileHandle>();
  DataFileHandle* file = record.get();
  // The platform now owns the record; `file` stays usable only while the handle is open.
  int32_t handle = PlatformAddHandle(kDataFileHandleKind, std::move(record));
  if (handle == -1) return 0;
  file->handle = handle;
  file->stream = gStreamFunctions.Open(path.c_str(), 0, 1, async);
  if (!file->stream) {
    PlatformCloseHandle(handle);
    return 0;
  }
  return handle;
}

// Sizes a file without making a handle. Returns -1 when the file cannot be opened or its size does
// not fit in int64_t.
int64_t DataFileSize(std::string_view pathUtf8) {
  std::u16string path = PlatformUtf8ToUtf16(pathUtf8);
  StreamValue stream = gStreamFunctions.Open(path.c_str(), 0, 1, 0);
  if (!stream) return -1;
  gStreamFunctions.Seek(stream, 0, 2);
  uint64_t size = gStreamFunctions.Tell(stream);
  gStreamFunctions.Close(stream);
  if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return -1;
  return static_cast<int64_t>(size);
}

// Returns -1 for an unknown handle and 0 for a non-positive size or a null buffer. Otherwise it
// reads items of 1 byte, so the count returned is the bytes read, which may fall short at the end
// of the file.
int64_t DataFileRead(void* buffer, int64_t size, int32_t handle) {
  auto* file = PlatformGetHandleRecordAs<DataFileHandle>(handle, kDataFileHandleKind);
  if (!file || !file->stream) return -1;
  if (size <= 0 || !buffer) return 0;
  return static_cast<int64_t>(file->ops.Read(buffer, 1, static_cast<size_t>(size), file->stream));
}

// Wide info is gathered only when the caller asks for it; on -1, `info` is left untouched.
FindHandle DataFileFindFirst(std::string_view pathUtf8, FileInfoUtf8* info) {
  std::u16string path = PlatformUtf8ToUtf16(pathUtf8);
  FileInfo wide;
  FindHandle find = gStreamFunctions.FindFirst(path.c_str(), info ? &wide : nullptr);
  if (find != -1 && info) *info = NarrowInfo(wide);
  return find;
}

int32_t DataFileFindNext(FindHandle find, FileInfoUtf8* info) {
  FileInfo wide;
  int32_t result = gStreamFunctions.FindNext(find, info ? &wide : nullptr);
  // A result of 0 means an entry was found; only then is `info` filled.
  if (result == 0 && info) *info = NarrowInfo(wide);
  return result;
}

int32_t DataFileFindClose(FindHandle find) { return gStreamFunctions.FindClose(find); }

namespace {

// Lets the game-file layer reach the three entry points through one stateless object.
class DataFiles final : public GameFileSource {
 public:
  int32_t Open(std::string_view pathUtf8, int32_t async) override { return DataFileOpen(pathUtf8, async); }
  int64_t Size(std::string_view pathUtf8) override { return DataFileSize(pathUtf8); }
  int64_t Read(void* buffer, int64_t size, int32_t handle) override { return DataFileRead(buffer, size, handle); }
};

DataFiles gDataFiles;

}  // namespace

void InstallDataFilesAsGameFileSource() { InstallGameFileSource(&gDataFiles); }
