// Reading game files from the platform's loaders (images, movies), so that
// a file comes from a ".varn" archive as well as from a folder: the
// data-file layer's handles are the source, installed once at start-up
// (InstallShellServices, which the tests' and the benchmarks' mains call
// too).
#pragma once

#include <cstdint>
#include <string_view>

class GameFileSource {
 public:
  virtual ~GameFileSource() = default;
  // Opens a file for reading; a handle, or 0 when it cannot be opened (never -1).
  virtual int32_t Open(std::string_view pathUtf8, int32_t async) = 0;
  // The file's size, or -1 when it cannot be opened.
  virtual int64_t Size(std::string_view pathUtf8) = 0;
  // Reads up to `size` bytes at the handle's position; the bytes read (0 at
  // the end), -1 for an invalid handle. Close the handle with
  // PlatformCloseHandle.
  virtual int64_t Read(void* buffer, int64_t size, int32_t handle) = 0;
};
// Installs the source (null: none) and returns the one it replaces.
GameFileSource* InstallGameFileSource(GameFileSource* source);

// Through the installed source; without one no file opens (0, -1, -1).
int32_t GameFileOpen(std::string_view pathUtf8, int32_t async);
int64_t GameFileSize(std::string_view pathUtf8);
int64_t GameFileRead(void* buffer, int64_t size, int32_t handle);
