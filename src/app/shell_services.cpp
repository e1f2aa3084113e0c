/*
 * Adapters that route the lower layers' service interfaces to the shell's free functions and
 * globals, plus InstallShellServices, which registers them all. Each adapter is a thin final class
 * whose overrides forward to the free function of the same name or read a shell global. The sound
 * adapter picks BGM or BGS by kind. Exactly one static instance of each adapter lives in this file
 * for the whole run, so the pointers handed to the Install calls never dangle.
 */
#include "app/shell_services.h"

#include "app/error_sink.h"
#include "app/shutdown.h"
#include "app/window_switch.h"
#include "data/files/stream_functions.h"
#include "download/download.h"
#include "input/input_state.h"
#include "interpreter/interpreter_runner.h"
#include "presentation/font_services.h"
#include "sound/sound_manager.h"
#include "state/service_values.h"
#include "world/picture_map_source.h"
#include "world/variables_world.h"

namespace {

class ShellDownload final : public DownloadService {
 public:
  int32_t DownloadProgress(int32_t index) override { return gDownloadProgress[static_cast<size_t>(index)]; }
  // The :: prefix calls the free function. Without it, the call would resolve to this override and
  // recurse without end.
  void AbortDownload() override { ::AbortDownload(); }
};

class ShellInput final : public InputService {
 public:
  int32_t MousePosition(int32_t axis) override { return ::MousePosition(axis); }
  void MoveMousePointer(int32_t axis, int32_t value) override { ::MoveMousePointer(axis, value); }
  void ApplyMousePointerVisibility() override { ::ApplyMousePointerVisibility(); }
  int32_t GetKeyAssignment(int32_t slot, bool keyboard, Game_System* target) override {
    return ::GetKeyAssignment(slot, keyboard, target);
  }
  void SetKeyAssignment(int32_t code, int32_t slot, bool keyboard, Game_System* target) override {
    ::SetKeyAssignment(code, slot, keyboard, target);
  }
  std::string KeyAssignmentName(int32_t slot, bool keyboard) override { return ::KeyAssignmentName(slot, keyboard); }
};

class ShellSound final : public SoundService {
 public:
  // Kind 0 reads the BGM tempo, and any other kind reads the BGS tempo, so kind 2 also gives
  // bgsTempo.
  int32_t SoundTempo(int32_t kind) override { return kind == 0 ? gSound.bgmTempo : gSound.bgsTempo; }
  // The same split as the tempo: 0 is BGM, and every other kind goes to BGS.
  void SetSoundVolume(int32_t kind, int32_t volume) override {
    if (kind == 0) {
      SetBgmVolume(volume);
    } else {
      SetBgsVolume(volume);
    }
  }
  void SetSoundTempo(int32_t kind, int32_t tempo) override {
    if (kind == 0) {
      SetBgmTempo(tempo);
    } else {
      SetBgsTempo(tempo);
    }
  }
  void ReapplySoundCorrection(int32_t kind) override {
    if (kind == 0) {
      ReapplyBgmCorrection();
    } else {
      ReapplyBgsCorrection();
    }
  }
};

class ShellScreen final : public ScreenService {
 public:
  void SwitchScreenMode(int32_t mode) override { ::SwitchScreenMode(mode); }
};

class ShellFonts final : public FontService {
 public:
  void ClearFontCache() override { ::ClearFontCache(); }
};

// These objects have static storage duration, so the addresses installed below stay valid until
// the program ends.
ShellDownload gShellDownload;
ShellInput gShellInput;
ShellSound gShellSound;
ShellScreen gShellScreen;
ShellFonts gShellFonts;

}  // namespace

// The error sink and the exit are installed first, and each later call installs one interface.
void InstallShellServices() {
  InstallShellErrorSink();
  InstallShellExit();
  InstallDataFilesAsGameFileSource();
  InstallMapAsPictureSource();
  InstallDownloadService(&gShellDownload);
  InstallInputService(&gShellInput);
  InstallSoundService(&gShellSound);
  InstallScreenService(&gShellScreen);
  InstallFontService(&gShellFonts);
  InstallLiveWorldForVariables();
  InstallInterpreterAsEventRunner();
}
