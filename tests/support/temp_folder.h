// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away. Tests build their game folders in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as UTF-8 with "/" separators and a trailing "/".
  std::string Utf8() const;

  // Writes a file at a path relative to the folder, creating its folders.
  void Write(std::string_view relative, const std::vector<uint8_t>& bytes) const;
  void Write(std::string_view relative, std::string_view bytes) const;
  std::vector<uint8_t> Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};
