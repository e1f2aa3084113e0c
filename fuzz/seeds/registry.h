// Seed files for the fuzz targets, written by the same writers the tests use.
// Each seed file registers a writer for one target:
//   static SeedRegistration reg("archive_fuzz", [](const SeedFolder& out) { out.Write("plain", bytes); });
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SeedFolder {
  std::filesystem::path folder;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
};

using SeedWriter = void (*)(const SeedFolder& out);

struct SeedRegistration {
  SeedRegistration(const char* target, SeedWriter writer);
};
