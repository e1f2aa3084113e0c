#include <gtest/gtest.h>

#include "app/shell_services.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PlatformSelectBackend("headless");
  // What start-up installs for the lower floors; a test that needs another
  // installs its own and puts this back.
  InstallShellServices();
  return RUN_ALL_TESTS();
}
