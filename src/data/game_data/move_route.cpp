#include "data/game_data/move_route.h"

#include <algorithm>

#include "data/files/data_reader.h"
#include "data/files/save_values.h"

namespace {

// The least bytes a stored step takes: code, argument count, text length.
constexpr int64_t kMinStepBytes = 3;
// The most arguments and text bytes (with the NUL) a step's one-byte counts hold.
constexpr size_t kMaxStepArgs = 255;
constexpr size_t kMaxStepTextBytes = 255;

// The data read buffer: reads past its end give 0 and set gReadOverrun.
struct DataSource {
  bool Byte(uint8_t& v) {
    v = ReadByte();
    return !gReadOverrun;
  }
  bool Int32(int32_t& v) {
    v = ReadInt32();
    return !gReadOverrun;
  }
  int64_t Left() const { return ReadBytesLeft(); }
  void Short() { gReadOverrun = true; }
};

// The save buffer: a read that would pass its end sets gSaveReadOverflow.
struct SaveSource {
  bool Byte(uint8_t& v) { return SaveReadByte(v); }
  bool Int32(int32_t& v) { return SaveReadInt32(v); }
  int64_t Left() const { return SaveBytesLeft(); }
  void Short() { gSaveReadOverflow = 1; }
};

template <typename Source>
bool ReadStep(MoveRouteStep& step, Source& in) {
  uint8_t argCount = 0;
  if (!in.Byte(step.code) || !in.Byte(argCount)) return false;
  if (argCount * int64_t{4} > in.Left()) {
    in.Short();
    return false;
  }
  step.args.resize(argCount);
  for (auto& a : step.args) {
    if (!in.Int32(a)) return false;
  }
  uint8_t length = 0;
  if (!in.Byte(length)) return false;
  if (length > in.Left()) {
    in.Short();
    return false;
  }
  std::string bytes(length, '\0');
  for (auto& c : bytes) {
    uint8_t b = 0;
    if (!in.Byte(b)) return false;
    c = static_cast<char>(b);
  }
  // Up to the first NUL, never converted from a code page.
  step.text.assign(bytes.c_str());
  return true;
}

template <typename Source>
bool ReadRoute(MoveRoute& route, Source& in) {
  // Stored order: options 1, 2, 3, 0, 4, 5.
  static constexpr int kOrder[6] = {1, 2, 3, 0, 4, 5};
  for (int i : kOrder) {
    if (!in.Byte(route.options[i])) return false;
  }
  int32_t count = 0;
  if (!in.Int32(count)) return false;
  if (count < 0 || count > MoveRoute::kMaxSteps) return false;
  if (count * kMinStepBytes > in.Left()) {
    in.Short();
    return false;
  }
  route.steps.resize(static_cast<size_t>(count));
  for (auto& step : route.steps) {
    if (!ReadStep(step, in)) return false;
  }
  return true;
}

}  // namespace

bool MoveRouteStep::Read(uint8_t fromSave) {
  if (fromSave != 0) {
    SaveSource in;
    return ReadStep(*this, in);
  }
  DataSource in;
  return ReadStep(*this, in);
}

bool MoveRoute::Read(uint8_t fromSave) {
  if (fromSave != 0) {
    SaveSource in;
    return ReadRoute(*this, in);
  }
  DataSource in;
  return ReadRoute(*this, in);
}

bool MoveRoute::WriteSave() const {
  static constexpr int kOrder[6] = {1, 2, 3, 0, 4, 5};
  for (int i : kOrder) SaveWriteByte(options[i]);
  SaveWriteInt32(static_cast<int32_t>(steps.size()));
  for (const auto& step : steps) {
    SaveWriteByte(step.code);
    // The one-byte counts cannot hold more: longer lists and texts are cut,
    // so that the file reads back in step.
    const size_t argCount = std::min(step.args.size(), kMaxStepArgs);
    SaveWriteByte(static_cast<uint8_t>(argCount));
    for (size_t i = 0; i < argCount; ++i) SaveWriteInt32(step.args[i]);
    const size_t textBytes = std::min(step.text.size(), kMaxStepTextBytes - 1);
    SaveWriteByte(static_cast<uint8_t>(textBytes + 1));
    for (size_t i = 0; i < textBytes; ++i) SaveWriteByte(static_cast<uint8_t>(step.text[i]));
    SaveWriteByte(0);
  }
  return true;
}
