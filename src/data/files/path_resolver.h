// Case-insensitive path resolution. Games name their files with "\" and do
// not care about letter case, because the system they were made on does not;
// here each component is looked up in its real folder. A folder's listing is
// read once and cached with ASCII case-folded keys (sorted by name); code that
// writes files invalidates the folder it wrote into. A name that exists in no
// letter case is simply not found. Thread-safe (the platform's loading
// threads may open files too).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The real path of an existing file or folder, UTF-8 with "/" separators.
// `path` takes "\" or "/" as separators; a relative path is taken against
// `base` (a folder, empty: the process's current folder). Where a component
// exists in its exact case that one is taken, else the first of the folder's
// entries (in name order) that equals it with ASCII letters folded.
std::optional<std::string> ResolveExistingPath(std::string_view path, std::string_view base = {});

// The path to create or write: the leading components that exist are resolved
// as above, the rest are kept as written (with "/" separators). Used before a
// file or folder is made, so that "SAVE\x.sav" lands in an existing "Save".
std::string ResolvePathForWrite(std::string_view path, std::string_view base = {});

// Forgets the cached listing of one folder (a path as ResolveExistingPath
// gives, or any spelling of it) so that files written there are seen.
void InvalidateFolderListing(std::string_view folder);
// Forgets every cached listing.
void InvalidateAllFolderListings();

// ASCII letters folded to lower case; other bytes unchanged.
std::string FoldAsciiCase(std::string_view text);
