// Where the build put the things tests reach outside their own code: the
// tests' source folder (golden images), the demo game and the player program.
// Kept out of the test files' own compile flags so that their objects do not
// depend on the build folder.
#pragma once

const char* TestSourceDir();
const char* DemoGameDir();
const char* PlayerProgramPath();
