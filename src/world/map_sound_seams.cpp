/*
 * Keeps one shared copy of the sound operations; each set replaces every member at once.
 */
#include "world/map_sound_seams.h"

namespace {

MapSoundSeams gMapSoundSeams;

}  // namespace

void SetMapSoundSeams(const MapSoundSeams& seams) { gMapSoundSeams = seams; }
const MapSoundSeams& GetMapSoundSeams() { return gMapSoundSeams; }
