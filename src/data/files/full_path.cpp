// Full paths for the archive mapping, and the two path splits of the movie
// player.
#include "data/files/stream_functions.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Removes the last component of `out`: back to the nearest "\", "/" or ":";
// a ":" stays, the separator goes, and a root "/" is never removed.
void RemoveLastComponent(std::u16string& out) {
  size_t end = out.size();
  while (end > 0 && !IsSeparator(out[end - 1]) && out[end - 1] != u':') --end;
  if (end == 0) {
    out.clear();
    return;
  }
  if (out[end - 1] == u':') {
    out.resize(end);
    return;
  }
  // out[end - 1] is a separator.
  if (end - 1 == 0) {
    out.resize(1);  // the root "/" of a path rooted there
    return;
  }
  out.resize(end - 1);
}

}  // namespace

std::u16string ConvertFullPath(std::u16string_view path, const std::u16string* currentDirectory) {
  std::u16string current;
  if (currentDirectory) {
    current = *currentDirectory;
  } else if (gStreamFunctions.GetDir == nullptr || gStreamFunctions.GetDir(&current) != 0) {
    current = DataFileCurrentFolder();
  }

  std::u16string out;
  size_t p = 0;
  size_t run = 0;
  while (run < path.size() && IsAsciiAlnum(path[run])) ++run;
  if (run > 0 && run < path.size() && path[run] == u':') {
    // A drive such as "C:"; one separator after it is skipped.
    out.assign(path.substr(0, run + 1));
    p = run + 1;
    if (p < path.size() && IsSeparator(path[p])) ++p;
  } else if (!path.empty() && IsSeparator(path[0])) {
    // Rooted: the current folder's drive, or the root "/" of a folder rooted there.
    if (!current.empty() && current[0] == u'/')
      out = u"/";
    else
      out = current.substr(0, 2);
    p = 1;
  } else {
    out = current;
    while (out.size() > 1 && IsSeparator(out.back())) out.pop_back();
    if (out.size() == 1 && out[0] == u'\\') out.clear();
  }
  // Paths rooted at "/" keep "/" between components; drive forms use "\".
  const char16_t separator = (!out.empty() && out[0] == u'/') ? u'/' : u'\\';

  while (p <= path.size()) {
    size_t q = p;
    while (q < path.size() && !IsSeparator(path[q])) ++q;
    std::u16string_view component = path.substr(p, q - p);
    p = q + 1;
    if (component.empty() || component == u".") continue;
    if (component == u"..") {
      RemoveLastComponent(out);
      continue;
    }
    if (!out.empty() && !IsSeparator(out.back())) out.push_back(separator);
    out.append(component);
  }
  return out;
}

void SplitFolderAndFileName(std::u16string_view path, std::u16string& folder, std::u16string& fileName) {
  size_t cut = path.find_last_of(u"\\/:");
  if (cut == std::u16string_view::npos) {
    folder.clear();
    fileName.assign(path);
    return;
  }
  folder.assign(path.substr(0, cut + 1));
  fileName.assign(path.substr(cut + 1));
}

void SplitBaseAndExtension(std::u16string_view fileName, std::u16string& base, std::u16string& extension) {
  size_t dot = fileName.find_last_of(u'.');
  if (dot == std::u16string_view::npos) {
    base.assign(fileName);
    extension.clear();
    return;
  }
  base.assign(fileName.substr(0, dot));
  extension.assign(fileName.substr(dot + 1));
}
