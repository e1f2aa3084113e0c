#include "presentation/text_images.h"

#include <unordered_map>

#include "data/game_paths.h"
#include "data/path_resolver.h"
#include "platform/graphics.h"

namespace {

// Folded name -> handle (-1 for a name that could not be loaded, so a
// missing file is not read again every frame).
std::unordered_map<std::string, int32_t>& Kept() {
  static std::unordered_map<std::string, int32_t> kept;
  return kept;
}

}  // namespace

int32_t LoadTextImage(const std::string& name, bool* firstFailure) {
  if (firstFailure) *firstFailure = false;
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string key = FoldAsciiCase(path);
  auto it = Kept().find(key);
  if (it != Kept().end()) {
    int32_t w = 0;
    int32_t h = 0;
    if (it->second == -1 || PlatformGetImageSize(it->second, &w, &h) == 0) return it->second;
  }
  const int32_t image = PlatformLoadImage(gDataFolder + path);
  if (image == -1 && firstFailure) *firstFailure = true;
  Kept()[key] = image;
  return image;
}

void ReleaseTextImages() {
  for (const auto& [name, image] : Kept())
    if (image > 0) PlatformDeleteHandle(image);
  Kept().clear();
}
