/*
 * Creates a new, uniquely named folder under the system temporary directory and deletes it and
 * everything in it on destruction. Paths passed to Write, Read and Exists are relative to it.
 * Write creates missing parent folders and throws when the file cannot be written.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // The process id keeps names apart across test processes and the shared counter within one;
  // create_directory fails on a name that exists, so up to 1000 numbers are tried before giving
  // up.
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate =
        base / ("varn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

// Generic separators and a trailing slash, so callers can append relative names directly, as in
// Utf8() + "Data/".
std::string TempFolder::Utf8() const { return path_.generic_string() + "/"; }

void TempFolder::Write(std::string_view relative, const std::vector<uint8_t>& bytes) const {
  Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  fs::path target = path_ / fs::path(std::string(relative));
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::vector<uint8_t> TempFolder::Read(std::string_view relative) const {
  std::ifstream in(path_ / fs::path(std::string(relative)), std::ios::binary);
  // A missing file gives an empty vector: the stream fails and the two iterators are equal at
  // once.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempFolder::Exists(std::string_view relative) const { return fs::exists(path_ / fs::path(std::string(relative))); }
