// varn_fuzz_seeds <folder>: writes every registered target's seeds into <folder>/<target>/.
#include <cstdio>
#include <fstream>
#include <utility>

#include "registry.h"

namespace {

// A function-local static is built on first use, so SeedRegistration objects in other files can
// add to it during static initialisation in any order.
std::vector<std::pair<const char*, SeedWriter>>& Registry() {
  static std::vector<std::pair<const char*, SeedWriter>> registry;
  return registry;
}

}  // namespace

SeedRegistration::SeedRegistration(const char* target, SeedWriter writer) { Registry().emplace_back(target, writer); }

void SeedFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  // Creates the target's folder on demand; an existing file of the same name is truncated.
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Writers run in registration order, each with its own target folder under the argument.
  for (auto& [target, writer] : Registry()) writer(SeedFolder{std::filesystem::path(argv[1]) / target});
  return 0;
}
