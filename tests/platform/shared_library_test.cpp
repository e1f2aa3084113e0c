// Opening a library a game needs late, and finding its functions.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

double (*const kCos)(double) = &::cos;

}  // namespace

TEST(SharedLibraries, OpensTheFirstNameThatLoads) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> names;
    bool opens;
  };
  const Case cases[] = {
      {"the first name", {"libm.so.6", "libvarn_no_such_library.so.1"}, true},
      {"a later name when the first is missing", {"libvarn_no_such_library.so.1", "libm.so.6"}, true},
      {"none loads", {"libvarn_no_such_library.so.1", "libvarn_no_such_library.so"}, false},
      {"no names", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedLibraries libraries;
    EXPECT_EQ(libraries.OpenFirstOf(c.names), c.opens);
    double (*cosine)(double) = nullptr;
    EXPECT_EQ(libraries.Find("cos", cosine), c.opens);
    if (c.opens) {
      EXPECT_EQ(cosine(0.0), 1.0);
    } else {
      EXPECT_EQ(cosine, nullptr);
    }
  }
}

TEST(SharedLibraries, FindsFunctionsOfEveryLibraryOpenedAndOfWhatTheyBrought) {
  SharedLibraries libraries;
  ASSERT_TRUE(libraries.OpenFirstOf({"libvarn_no_such_library.so.1", "libm.so.6"}));
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(libraries.Find("cos", cosine));
  EXPECT_EQ(reinterpret_cast<void*>(cosine), reinterpret_cast<void*>(kCos));
  // The C library, which the maths library brings, answers through it.
  void* (*allocate)(size_t) = nullptr;
  EXPECT_TRUE(libraries.Find("malloc", allocate));
  // A missing function leaves the member null (and says so).
  void (*missing)() = reinterpret_cast<void (*)()>(&std::abort);
  EXPECT_FALSE(libraries.Find("varn_no_such_function", missing));
  EXPECT_EQ(missing, nullptr);
  // A second library joins: its functions are found, and the first's still.
  ASSERT_TRUE(libraries.OpenFirstOf({"libz.so.1"}));
  const char* (*zlibVersion)() = nullptr;
  EXPECT_TRUE(libraries.Find("zlibVersion", zlibVersion));
  EXPECT_TRUE(libraries.Find("cos", cosine));
}
