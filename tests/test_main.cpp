#include <gtest/gtest.h>

#include "app/shell_services.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/window/window.h"
#include "support/message_box_catcher.h"

int main(int argc, char** argv) {
  // The window tests' message boxes are shown by new starts of this program.
  PlatformEnterMessageBoxProcess();
  ::testing::InitGoogleTest(&argc, argv);
  PlatformSelectBackend("headless");
  // What start-up installs for the lower floors; a test that needs another
  // installs its own and puts this back.
  InstallShellServices();
  // A passing run stays quiet: boxes a test expects it catches and checks,
  // and any other box fails the test that showed it.
  ::testing::UnitTest::GetInstance()->listeners().Append(new UncaughtMessageBoxCheck);
  const int result = RUN_ALL_TESTS();
  // As the program does at its end: every handle goes while the platform
  // stands; the globals that still name some release nothing more.
  PlatformEnd();
  return result;
}
