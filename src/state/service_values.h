// The system variables whose values or effects belong to the services above
// the variable store (input, sound, the download, the window, the fonts): the
// store reads and writes them through this interface, which start-up
// installs once; tests install it or their own. Without one the reads give
// 0 and the writes act on nothing.
#pragma once

#include <cstdint>
#include <string>

struct Game_System;

class ServiceValues {
 public:
  virtual ~ServiceValues() = default;
  // The download's six progress values, and stopping a running download.
  virtual int32_t DownloadProgress(int32_t index) = 0;
  virtual void AbortDownload() = 0;
  // The mouse pointer on an axis (0 x, 1 y), moving it, and showing or
  // hiding it as the system setting and the screen mode say.
  virtual int32_t MousePosition(int32_t axis) = 0;
  virtual void MoveMousePointer(int32_t axis, int32_t value) = 0;
  virtual void ApplyMousePointerVisibility() = 0;
  // The key and pad assignments of a Game_System (null: the live input).
  virtual int32_t GetKeyAssignment(int32_t slot, bool keyboard, Game_System* target) = 0;
  virtual void SetKeyAssignment(int32_t code, int32_t slot, bool keyboard, Game_System* target) = 0;
  virtual std::string KeyAssignmentName(int32_t slot, bool keyboard) = 0;
  // The playing BGM (kind 0) or BGS (kind 1): its tempo, a new volume or
  // tempo, and the volume correction applied again.
  virtual int32_t SoundTempo(int32_t kind) = 0;
  virtual void SetSoundVolume(int32_t kind, int32_t volume) = 0;
  virtual void SetSoundTempo(int32_t kind, int32_t tempo) = 0;
  virtual void ReapplySoundCorrection(int32_t kind) = 0;
  // The window's screen mode, and the font cache emptied.
  virtual void SwitchScreenMode(int32_t mode) = 0;
  virtual void ClearFontCache() = 0;
};
void InstallServiceValues(ServiceValues* services);
// The installed services (never null: without one, a stand-in that gives 0
// and does nothing).
ServiceValues& Services();
