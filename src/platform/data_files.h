// Reading game files from the platform's loaders (images, movies): the
// data-file handles, so that a file comes from a ".varn" archive as well as
// from a folder. Declared here for the platform and implemented by the
// data-file layer (src/data/data_file.cpp, over the stream table of
// data/stream_functions.h).
#pragma once

#include <cstdint>
#include <string_view>

// Opens a file for reading; a handle, or 0 when it cannot be opened (never -1).
int32_t DataFileOpen(std::string_view pathUtf8, int32_t async);
// The file's size, or -1 when it cannot be opened.
int64_t DataFileSize(std::string_view pathUtf8);
// Reads up to `size` bytes at the handle's position; the bytes read (0 at the
// end), -1 for an invalid handle. Close the handle with PlatformCloseHandle.
int64_t DataFileRead(void* buffer, int64_t size, int32_t handle);
