// Icons: images named by the icon list file of BasicData, or found in that
// folder as icon<number>.png.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/files/stream_functions.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"

namespace {

constexpr size_t kIconCount = 10000;

// Digits up to the first other character, at most `count` characters from
// `from` (with an optional sign, as the list's numbers are read).
int32_t NumberIn(const std::string& text, size_t from, size_t count) {
  if (from >= text.size()) return 0;
  const std::string part = text.substr(from, count);
  size_t i = 0;
  bool negative = false;
  if (i < part.size() && (part[i] == '-' || part[i] == '+')) negative = part[i++] == '-';
  int32_t value = 0;
  for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) value = value * 10 + (part[i] - '0');
  return negative ? -value : value;
}

using IconEntry = std::pair<std::string, int32_t>;  // name under the data folder, icon number

// The icon list file, when it can be read: one file name a line.
bool ReadIconList(std::vector<IconEntry>& icons) {
  const std::string path = gDataFolder + "BasicData/EncodedIconList.xxxxx";
  const int64_t size = DataFileSize(path);
  if (size < 0) return false;
  const int32_t handle = DataFileOpen(path, 0);
  if (handle == 0) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  const int64_t read = size > 0 ? DataFileRead(bytes.data(), size, handle) : 0;
  PlatformCloseHandle(handle);
  bytes.resize(static_cast<size_t>(std::max<int64_t>(0, read)));
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (!line.empty()) icons.emplace_back("BasicData\\" + line, NumberIn(line, 4, 4));
    start = end + 1;
  }
  return true;
}

// icon???.png and icon????.png (numbers above 999) of the plain folder, in
// name order, letter case ignored.
void ListIconFolder(std::vector<IconEntry>& icons) {
  const std::optional<std::string> folder = ResolveExistingPath(gDataFolder + "BasicData");
  if (!folder) return;
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  const auto matches = [](const std::string& name, size_t digits) {
    const std::string folded = FoldAsciiCase(name);
    return folded.size() == 4 + digits + 4 && folded.compare(0, 4, "icon") == 0 &&
           folded.compare(4 + digits, 4, ".png") == 0;
  };
  for (const std::string& name : names)
    if (matches(name, 3)) icons.emplace_back("BasicData\\" + name, NumberIn(name, 4, 3));
  for (const std::string& name : names) {
    if (!matches(name, 4)) continue;
    const int32_t number = NumberIn(name, 4, 4);
    if (number > 999) icons.emplace_back("BasicData\\" + name, number);
  }
}

}  // namespace

void LoadIcons() {
  gFontCache.Clear();
  gIconHandles.clear();
  gIconWidths.assign(kIconCount, 0);
  gIconHeights.assign(kIconCount, 0);
  std::vector<IconEntry> icons;
  if (!ReadIconList(icons)) ListIconFolder(icons);
  for (const auto& [name, number] : icons) {
    if (number < 0 || !IsSafeRelativePath(name, 1)) continue;
    // Each icon owns its image, deleted by the next load of the icons (or
    // by a later file of the same number).
    const int32_t image = LoadDividedGraphic(1, 1, nullptr, 1, name);
    if (image == -1) continue;
    const auto n = static_cast<size_t>(number);
    gIconHandles.set(n, image);
    PlatformGetImageSize(image, &gIconWidths[n], &gIconHeights[n]);
  }
}
