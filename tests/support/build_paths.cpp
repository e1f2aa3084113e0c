/*
 * Returns the three paths fixed into this file at build time.
 */
#include "support/build_paths.h"

const char* TestSourceDir() { return VARN_TEST_SOURCE_DIR; }
const char* DemoGameDir() { return VARN_DEMO_DIR; }
const char* PlayerProgramPath() { return VARN_PLAYER_PATH; }
