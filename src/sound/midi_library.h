// The MIDI player the sound manager, start-up and shutdown call: songs
// registered from memory by list number, one song playing at a time
// (looping), rendered by a General MIDI synthesiser with an installed
// SoundFont into one mixer voice. LoadMidiLibrary turns it on when a
// SoundFont is found; while it is off (no SoundFont, or MIDI not wanted)
// every call does nothing and the game runs without MIDI.
#pragma once

#include <cstdint>

// Cleared when the MIDI player cannot be loaded.
extern int32_t gMidiLoaded;

// Start-up: turns the player on when a SoundFont is found (a message box and
// gMidiLoaded = 0 when none is). The synthesiser itself is made when the
// first song plays.
void LoadMidiLibrary();
// Turns the player off and releases the songs, the synthesiser and its
// voice (tests, shutdown).
void UnloadMidiLibrary();
// True while the player is on.
bool MidiLibraryLoaded();

// Registers a Standard MIDI File under `listNumber` (replacing the song
// there); 0, or -1 when the player is off or there are no bytes.
int32_t MidiAddSong(const void* bytes, int32_t size, int32_t listNumber);
// Forgets the song of `listNumber` (stopping it when it plays).
void MidiDeleteSong(int32_t listNumber);
// Forgets every song (stopping the one that plays).
void MidiClearSongs();

// Plays the song of `listNumber` from `startMs` (milliseconds at 120 beats
// a minute), its melodic notes shifted by `keyShift` semitones; 0, or -1
// when the song or the synthesiser is missing.
int32_t MidiPlay(int32_t listNumber, int32_t startMs, int32_t keyShift);
void MidiStop();
// Pausing silences the song where it is; restarting goes on from there.
void MidiPause();
void MidiRestart();
// The tempo as a factor of the song's own (clamped to 0.01 .. 100).
void MidiSetTempo(double tempo);
// The master volume: 0 and above as recorded, each step below half a
// decibel quieter, -127 and below silent.
void MidiSetVolume(int32_t volume);

struct MidiStatus {
  int32_t state = 0;  // 0 stopped, 1 playing, 2 paused
  int32_t song = 0;   // the list number playing (0 when stopped)
  int32_t keyShift = 0;
  int32_t volume = 0;  // the master volume last set
  double tempo = 1.0;  // the tempo factor last set
};
MidiStatus GetMidiStatus();
