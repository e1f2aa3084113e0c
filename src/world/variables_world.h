// The live map and characters (gMap with its map events, gPlayer with its
// followers, the scene's fog and panorama) as the variable store's world;
// start-up installs it once (InstallShellServices).
#pragma once

void InstallLiveWorldForVariables();
