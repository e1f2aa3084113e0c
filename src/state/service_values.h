// The system variables whose values or effects belong to the services above
// the variable store: the download, input, sound, the window and the fonts.
// The store reaches each service through a small interface of its own;
// start-up installs them once (InstallShellServices, which the tests' and
// the benchmarks' mains call too). A program that runs the store without
// them (a fuzz target) gets stand-ins: the reads give 0 and the changes act
// on nothing.
#pragma once

#include <cstdint>
#include <string>

struct Game_System;

// The download's six progress values, and stopping a running download.
class DownloadService {
 public:
  virtual ~DownloadService() = default;
  virtual int32_t DownloadProgress(int32_t index) = 0;
  virtual void AbortDownload() = 0;
};

// The mouse pointer and the key and pad assignments.
class InputService {
 public:
  virtual ~InputService() = default;
  // The pointer on an axis (0 x, 1 y), moving it, and showing or hiding it
  // as the system setting and the screen mode say.
  virtual int32_t MousePosition(int32_t axis) = 0;
  virtual void MoveMousePointer(int32_t axis, int32_t value) = 0;
  virtual void ApplyMousePointerVisibility() = 0;
  // The key and pad assignments of a Game_System (null: the live input).
  virtual int32_t GetKeyAssignment(int32_t slot, bool keyboard, Game_System* target) = 0;
  virtual void SetKeyAssignment(int32_t code, int32_t slot, bool keyboard, Game_System* target) = 0;
  virtual std::string KeyAssignmentName(int32_t slot, bool keyboard) = 0;
};

// The playing BGM (kind 0) or BGS (kind 1): its tempo, a new volume or
// tempo, and the volume correction applied again.
class SoundService {
 public:
  virtual ~SoundService() = default;
  virtual int32_t SoundTempo(int32_t kind) = 0;
  virtual void SetSoundVolume(int32_t kind, int32_t volume) = 0;
  virtual void SetSoundTempo(int32_t kind, int32_t tempo) = 0;
  virtual void ReapplySoundCorrection(int32_t kind) = 0;
};

// The window's screen mode.
class ScreenService {
 public:
  virtual ~ScreenService() = default;
  virtual void SwitchScreenMode(int32_t mode) = 0;
};

// The font cache emptied, so that text is drawn again with new settings.
class FontService {
 public:
  virtual ~FontService() = default;
  virtual void ClearFontCache() = 0;
};

// Each installs its service (null: the stand-in) and returns the one it
// replaces, so that a test can put that back.
DownloadService* InstallDownloadService(DownloadService* service);
InputService* InstallInputService(InputService* service);
SoundService* InstallSoundService(SoundService* service);
ScreenService* InstallScreenService(ScreenService* service);
FontService* InstallFontService(FontService* service);

// The installed services (never null).
DownloadService& InstalledDownloadService();
InputService& InstalledInputService();
SoundService& InstalledSoundService();
ScreenService& InstalledScreenService();
FontService& InstalledFontService();
