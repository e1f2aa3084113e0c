// The settings from the environment: which values each takes, and the line
// that names a value it cannot take.
#include "app/environment_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "support/environment_guard.h"
#include "support/temp_folder.h"

namespace {

// The cases pin the parse: an unset variable gives 0, plain digits from 1 give their number, a
// number too large for int32_t gives INT32_MAX, and anything else gives no value at all, including
// a sign, a leading space, trailing letters and the empty string.
TEST(EnvironmentSettings, OnlyAWholeNumberFromOneLimitsTheFrames) {
  const struct {
    const char* value;
    std::optional<int32_t> limit;
  } cases[] = {{nullptr, 0},
               {"120", 120},
               {"1", 1},
               {"0", std::nullopt},
               {"-5", std::nullopt},
               {"+5", std::nullopt},
               {"12x", std::nullopt},
               {" 12", std::nullopt},
               {"abc", std::nullopt},
               {"", std::nullopt},
               {"99999999999", INT32_MAX}};
  // A null value is printed as "null", since streaming a null char pointer is undefined.
  for (const auto& c : cases) EXPECT_EQ(ParseFrameLimit(c.value), c.limit) << (c.value ? c.value : "null");
}

TEST(EnvironmentSettings, AValueASettingCannotTakeIsNamedWithItsVariable) {
  const std::vector<std::string> names = {"VARN_BACKEND",   "VARN_FRAMES",       "VARN_AUDIO_OUT",
                                          "VARN_SOUNDFONT", "VARN_INPUT_SCRIPT", "VARN_LOG"};
  TempFolder folder;
  // The script file must exist to be taken; the font file's bytes are never looked at, so any
  // contents do.
  folder.Write("script.txt", "0 tap Z\n");
  folder.Write("font.sf2", "not checked here");
  // A path that does not exist, used both for the case that cannot be read and for VARN_AUDIO_OUT,
  // which takes it without a check.
  const std::string missing = folder.Utf8() + "no/such.txt";
  const struct {
    const char* name;
    std::string value;
    std::string problem;  // "" when the value is taken
  } cases[] = {
      {"VARN_BACKEND", "headless", ""},
      {"VARN_BACKEND", "sdl", ""},
      {"VARN_BACKEND", "", ""},  // empty: as if not set
      {"VARN_BACKEND", "bogus", "VARN_BACKEND=bogus: not a back end (headless, or sdl for a window)"},
      {"VARN_BACKEND", "Headless", "VARN_BACKEND=Headless: not a back end (headless, or sdl for a window)"},
      {"VARN_FRAMES", "240", ""},
      {"VARN_FRAMES", "abc", "VARN_FRAMES=abc: not a number of frames (a whole number from 1)"},
      {"VARN_FRAMES", "0", "VARN_FRAMES=0: not a number of frames (a whole number from 1)"},
      {"VARN_LOG", "1", ""},
      {"VARN_LOG", "0", ""},
      {"VARN_LOG", "yes", "VARN_LOG=yes: neither 1 (the log on standard error) nor 0"},
      {"VARN_SOUNDFONT", folder.Utf8() + "font.sf2", ""},
      {"VARN_SOUNDFONT", missing, "VARN_SOUNDFONT=" + missing + ": cannot be read (No such file or directory)"},
      {"VARN_INPUT_SCRIPT", folder.Utf8() + "script.txt", ""},
      {"VARN_INPUT_SCRIPT", folder.Utf8(), "VARN_INPUT_SCRIPT=" + folder.Utf8() + ": is a folder, not a file"},
      // The sound file is opened with the back end (platform/backends/desktop.h).
      {"VARN_AUDIO_OUT", missing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // The guard is made anew in each pass over the six names, so its lifetime ends with the case
    // it covers.
    EnvironmentGuard guard(names);
    ::setenv(c.name, c.value.c_str(), 1);
    // Only the variable set in this pass should give the expected text; the other five names are
    // in the guard's hands.
    EXPECT_EQ(EnvironmentProblem(), c.problem);
  }
}

}  // namespace
