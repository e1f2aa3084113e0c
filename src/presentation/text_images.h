// Whole images that texts show (icons and inline images), by file name
// relative to the data folder ("\" or "/" separators, any letter case).
// Each name is loaded once and kept until ReleaseTextImages.
#pragma once

#include <cstdint>
#include <string>

// The image's handle, or -1 when it cannot be loaded; `firstFailure` (when
// given) is set when this call tried the file and failed.
int32_t LoadTextImage(const std::string& name, bool* firstFailure = nullptr);
// Deletes every kept image.
void ReleaseTextImages();
