// The MIDI synthesiser's library, loaded when the first MIDI song plays
// rather than at start-up: it and what it brings (GLib, JACK, PulseAudio's
// client, the instrument-patch library) are a tenth of the program's shared
// libraries, and most games play no MIDI. The calls go through this table.
#pragma once

#include <fluidsynth.h>

#include "platform/shared_library.h"

// clang-format off
#define VARN_FLUIDSYNTH_FUNCTIONS(X)    \
  X(fluid_set_log_function)             \
  X(new_fluid_settings)                 \
  X(delete_fluid_settings)              \
  X(fluid_settings_setnum)              \
  X(fluid_settings_setstr)              \
  X(fluid_settings_setint)              \
  X(new_fluid_synth)                    \
  X(delete_fluid_synth)                 \
  X(fluid_synth_sfload)                 \
  X(fluid_synth_write_float)            \
  X(fluid_synth_handle_midi_event)      \
  X(fluid_synth_all_sounds_off)         \
  X(fluid_synth_system_reset)           \
  X(new_fluid_player)                   \
  X(delete_fluid_player)                \
  X(fluid_player_set_playback_callback) \
  X(fluid_player_add_mem)               \
  X(fluid_player_set_loop)              \
  X(fluid_player_set_tempo)             \
  X(fluid_player_play)                  \
  X(fluid_player_seek)                  \
  X(fluid_player_stop)                  \
  X(fluid_player_get_status)            \
  X(fluid_player_get_midi_tempo)        \
  X(fluid_player_get_current_tick)      \
  X(fluid_midi_event_get_type)          \
  X(fluid_midi_event_get_channel)       \
  X(fluid_midi_event_get_key)           \
  X(fluid_midi_event_set_key)
// clang-format on

struct FluidSynthLibrary {
  VARN_FLUIDSYNTH_FUNCTIONS(VARN_LIBRARY_MEMBER)
  // The thread count of the OpenMP runtime that the library's SoundFont
  // loader uses, when the library brings one (else null).
  void (*omp_set_num_threads)(int) = nullptr;
};

// Loads the library on the first call (later calls give the same answer);
// null when it or one of its functions cannot be loaded.
const FluidSynthLibrary* LoadFluidSynth();
// The table once LoadFluidSynth() has given it.
const FluidSynthLibrary& FluidSynth();
