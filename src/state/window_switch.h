// The screen-mode switch that system variable 138 asks of the application
// shell (implemented in app/window_switch.cpp): 0 a window at its scale, 1 a
// maximised window, 2 full screen. Leaving full screen reloads every graphic.
#pragma once

#include <cstdint>

void SwitchScreenMode(int32_t mode);
