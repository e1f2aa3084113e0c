// Golden images for the platform's drawing tests: small PNGs under
// tests/golden/, compared pixel by pixel.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/images/image_codec.h"
#include "support/build_paths.h"

// Compares the picture with tests/golden/<name>.png pixel by pixel. With the
// environment variable VARN_UPDATE_GOLDEN=1 a missing or differing golden is
// written instead. Returns an empty string on a match, else what differs.
inline std::string CompareWithGolden(const PixelStore& picture, const std::string& name) {
  const std::string path = std::string(TestSourceDir()) + "/golden/" + name + ".png";
  const char* update = std::getenv("VARN_UPDATE_GOLDEN");
  const bool mayWrite = update && std::string(update) == "1";
  auto write = [&]() {
    PixelStore opaque = picture;
    SurfaceView view{std::make_shared<PixelStore>(opaque), 0, 0, opaque.width, opaque.height};
    std::vector<uint8_t> bytes;
    EncodePng(view, 9, bytes);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (mayWrite) {
      write();
      return {};
    }
    return "golden image missing: " + path + " (run with VARN_UPDATE_GOLDEN=1 to write it)";
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PixelStore golden;
  std::string error;
  if (!DecodeImageFile(bytes.data(), bytes.size(), golden, error)) return "golden unreadable: " + error;
  std::string diff;
  if (golden.width != picture.width || golden.height != picture.height) {
    diff = "size differs";
  } else {
    int mismatches = 0;
    for (int32_t y = 0; y < golden.height; ++y)
      for (int32_t x = 0; x < golden.width; ++x) {
        uint32_t want = golden.At(x, y), got = picture.At(x, y);
        if (!picture.hasAlpha) got |= 0xFF000000u;
        if (want == got) continue;
        if (mismatches++ < 5) {
          char line[128];
          std::snprintf(line, sizeof line, "(%d,%d) golden %08x got %08x; ", x, y, want, got);
          diff += line;
        }
      }
    if (mismatches) diff += std::to_string(mismatches) + " pixels differ";
  }
  if (!diff.empty() && mayWrite) {
    write();
    return {};
  }
  return diff.empty() ? diff : name + ": " + diff;
}
