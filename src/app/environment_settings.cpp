/*
 * Checks the player's environment settings in a fixed order and turns the first value a setting
 * cannot take into one line naming the variable, its value and the reason. ParseFrameLimit is the
 * check for VARN_FRAMES; the other settings are checked by the platform.
 */
#include "app/environment_settings.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "platform/backends/backend.h"
#include "platform/terminal.h"

std::optional<int32_t> ParseFrameLimit(const char* value) {
  if (!value) return 0;
  const std::string_view digits(value);
  int64_t limit = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Clamping at each digit keeps the sum in range: "99999999999" stops growing at INT32_MAX and
    // gives 2147483647.
    limit = std::min<int64_t>(limit * 10 + (c - '0'), INT32_MAX);
  }
  // A value with no digits, or one that adds up to zero such as "00", is refused, since a limit
  // starts at 1.
  if (digits.empty() || limit == 0) return std::nullopt;
  return static_cast<int32_t>(limit);
}

std::string EnvironmentProblem() {
  const auto cannotTake = [](const char* name, const char* value, const std::string& why) {
    return std::string(name) + "=" + value + ": " + why;
  };
  if (const char* value = PlatformSetting("VARN_BACKEND"); value && !PlatformIsBackendName(value))
    return cannotTake("VARN_BACKEND", value, "not a back end (headless, or sdl for a window)");
  if (const char* value = PlatformSetting("VARN_FRAMES"); value && !ParseFrameLimit(value))
    return cannotTake("VARN_FRAMES", value, "not a number of frames (a whole number from 1)");
  for (const char* name : {"VARN_SOUNDFONT", "VARN_INPUT_SCRIPT"}) {
    const char* value = PlatformSetting(name);
    if (!value) continue;
    // Both settings name files; the platform's description of the first file problem becomes the
    // reason.
    if (const std::string why = PlatformSettingFileProblem(value); !why.empty()) return cannotTake(name, value, why);
  }
  if (const char* value = PlatformSetting("VARN_LOG"); value && !PlatformLogSetting(value))
    return cannotTake("VARN_LOG", value, "neither 1 (the log on standard error) nor 0");
  return std::string();
}
