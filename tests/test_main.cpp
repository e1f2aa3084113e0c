#include <gtest/gtest.h>

#include "platform/backend.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PlatformSelectBackend("headless");
  return RUN_ALL_TESTS();
}
