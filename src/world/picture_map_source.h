// The current map as the pictures' map source (its id, scroll, size and
// looping); start-up installs it once.
#pragma once

void InstallMapAsPictureSource();
