// Sounds of the platform layer: our own mixer over decoders chosen by the
// file's signature (Ogg Vorbis, Ogg Opus, MP3, WAV and its variants).
//
// Conventions the callers rely on:
// - Sound handles come from the handle table (kind kPlatformSoundKind) and
//   are never handed out twice: a stale handle reaches nothing. -1 means none
//   or failure; operations on a handle that is not a live sound do nothing
//   and give -1.
// - Volume 0..255 maps to an amplitude on one curve: (v / 255)^2, so 255 is
//   the file as recorded and each halving of v is -12 dB. The old curve
//   (PlatformSetOldVolumeCurve(1), for games made for it) takes 100 as full
//   scale: (min(v, 100) / 100)^2.
// - Pan -255 (left only) .. 255 (right only); the other side is attenuated
//   linearly.
// - Frequency is the rate in Hz the sound's samples are played at (a
//   resampling step against the output rate); -1 restores the file's own.
// - Loop points: a looping play jumps back to the loop position (set by
//   PlatformSetSoundLoopPos / ...LoopPosMs) when it reaches the loop-jump
//   point (set by PlatformSetSoundLoopStartPos; 0 = the end of the sound).
//   Unless PlatformSetSoundIgnoreFileLoop(1) is in force at load time, the
//   file's "LOOPSTART=" / "LOOPLENGTH=" comments set both at load.
// - Create types at load time: 0 decoded whole once (duplicates share the
//   samples); 1 and 2 kept compressed and decoded while playing (duplicates
//   share the compressed bytes).
// - The output is 44100 Hz stereo. The window back end feeds it to the
//   audio device; the headless one pulls it by its virtual clock and, with
//   VARN_AUDIO_OUT=FILE.wav, writes everything it mixed to that file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kPlatformSoundKind = 6;
constexpr int32_t kPlatformSoundOutputRate = 44100;

// Load settings kept until changed.
void PlatformSetSoundCreateType(int32_t type);
void PlatformSetSoundIgnoreFileLoop(int32_t ignore);
void PlatformSetOldVolumeCurve(int32_t old);

// Loads a sound from bytes; `bufferCount` (1..10) is how many plays of it may
// sound at once. The last argument is kept for the callers' sake and not used.
int32_t PlatformLoadSoundFromMemory(const void* bytes, int64_t size, int32_t bufferCount = 3, int32_t unused = -1);
// The sound track of a movie file's bytes as a streamed sound; -1 when it
// has none (the movie operations play it beside the pictures).
int32_t PlatformLoadMovieSound(std::shared_ptr<const std::vector<uint8_t>> bytes);
// Loads a sound file through the data-file layer, kept compressed.
int32_t PlatformLoadMusic(std::string_view pathUtf8);
// Why the last load failed ("unsupported sound format", ...).
std::string PlatformLastSoundError();

// A new handle sharing the sound's data, with its own volume, frequency,
// loop points and plays; -1 when the source is not a live sound.
int32_t PlatformDuplicateSound(int32_t handle, int32_t bufferCount = 1);

// playType 1 once, 3 looping; fromTop 1 starts at the beginning, 0 goes on
// from the sound's position (where it stopped or was set).
int32_t PlatformPlaySound(int32_t handle, int32_t playType, int32_t fromTop);
int32_t PlatformStopSound(int32_t handle, int32_t unused = 0);
// 1 playing, 0 not, -1 not a live sound.
int32_t PlatformIsSoundPlaying(int32_t handle);
int32_t PlatformSetSoundVolume(int32_t volume, int32_t handle);
// The volume last set, -1 for a bad handle.
int32_t PlatformGetSoundVolume(int32_t handle);
int32_t PlatformSetSoundPan(int32_t pan, int32_t handle);
int32_t PlatformSetSoundFrequency(int32_t frequency, int32_t handle);
// The file's own rate in Hz, -1 for a bad handle.
int32_t PlatformGetSoundFrequency(int32_t handle);
int32_t PlatformSetSoundPosition(int32_t milliseconds, int32_t handle);
// The play position in milliseconds of the file's own rate.
int32_t PlatformGetSoundPosition(int32_t handle);
int32_t PlatformSetSoundLoopPos(int32_t samples, int32_t handle);
int32_t PlatformSetSoundLoopPosMs(int32_t milliseconds, int32_t handle);
int32_t PlatformSetSoundLoopStartPos(int32_t samples, int32_t handle);
// Length in milliseconds, -1 for a bad handle; in samples, -1 likewise.
int32_t PlatformGetSoundLength(int32_t handle);
int64_t PlatformGetSoundSampleCount(int32_t handle);
int32_t PlatformDeleteAllSounds(int32_t keepLog = 0);
int32_t PlatformGetSoundHandleCount();

// A sound whose samples a generator makes while it plays (a synthesiser):
// `render` fills `frames` stereo float frames at kPlatformSoundOutputRate. It
// runs on the mixing thread, under the mixer's lock. Plays looping from the
// moment it is made; volume and pan apply as to any sound.
int32_t PlatformMakeGeneratedSound(std::function<void(float* stereo, int32_t frames)> render);

// Mixes the next `frames` frames of every playing sound into interleaved
// stereo (tests, benchmarks, the output feeds). Float output in -1..1 before
// clipping; the int16 form clips.
void PlatformMixSound(float* stereo, int32_t frames);
void PlatformMixSoundInt16(int16_t* stereo, int32_t frames);

// Headless: mixes everything due up to the virtual time `nowUs` (and writes
// it to VARN_AUDIO_OUT when set). The headless back end calls it as its
// clock moves.
void PlatformSoundPullTo(int64_t nowUs);
