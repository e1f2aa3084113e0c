#include <cstdio>
#include <exception>

#include "platform/platform.h"

int main(int argc, char** argv) {
  try {
    std::fprintf(stderr, "varn-player: the game shell is not built yet; nothing to play.\n");
    return 0;
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}
