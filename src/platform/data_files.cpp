/*
 * Forwards file opens, sizes and reads to the one source held in a file-level pointer.
 * InstallGameFileSource swaps that pointer; with none installed each call returns its failure
 * value.
 */
#include "platform/data_files.h"

#include <utility>

namespace {
GameFileSource* gGameFileSource = nullptr;
}  // namespace

GameFileSource* InstallGameFileSource(GameFileSource* source) { return std::exchange(gGameFileSource, source); }

int32_t GameFileOpen(std::string_view pathUtf8, int32_t async) {
  return gGameFileSource ? gGameFileSource->Open(pathUtf8, async) : 0;
}

int64_t GameFileSize(std::string_view pathUtf8) { return gGameFileSource ? gGameFileSource->Size(pathUtf8) : -1; }

int64_t GameFileRead(void* buffer, int64_t size, int32_t handle) {
  return gGameFileSource ? gGameFileSource->Read(buffer, size, handle) : -1;
}
