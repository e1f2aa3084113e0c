/*
 * Keeps one installed object per shell service interface in file-local slots and gives callers a
 * reference that is never null. While nothing is installed, or after null is installed, a slot
 * answers with its own do-nothing object: its reads give 0 or an empty string, and its changes
 * have no effect. Installing swaps a raw pointer and returns the previous one. A slot never owns
 * or deletes what it holds, so the caller keeps an installed object alive for as long as it stays
 * installed.
 */
#include "state/service_values.h"

namespace {

// Each of these classes satisfies its interface with fixed answers: numeric reads give 0, texts
// are empty, and every change is ignored.
class NoDownload final : public DownloadService {
 public:
  int32_t DownloadProgress(int32_t) override { return 0; }
  void AbortDownload() override {}
};

class NoInput final : public InputService {
 public:
  int32_t MousePosition(int32_t) override { return 0; }
  void MoveMousePointer(int32_t, int32_t) override {}
  void ApplyMousePointerVisibility() override {}
  int32_t GetKeyAssignment(int32_t, bool, Game_System*) override { return 0; }
  void SetKeyAssignment(int32_t, int32_t, bool, Game_System*) override {}
  std::string KeyAssignmentName(int32_t, bool) override { return {}; }
};

class NoSound final : public SoundService {
 public:
  int32_t SoundTempo(int32_t) override { return 0; }
  void SetSoundVolume(int32_t, int32_t) override {}
  void SetSoundTempo(int32_t, int32_t) override {}
  void ReapplySoundCorrection(int32_t) override {}
};

class NoScreen final : public ScreenService {
 public:
  void SwitchScreenMode(int32_t) override {}
};

class NoFonts final : public FontService {
 public:
  void ClearFontCache() override {}
};

// One installed service and the stand-in used while none is.
template <class Service, class StandIn>
class ServiceSlot {
 public:
  // Returns the pointer it replaces (null when nothing was installed) so that a caller can put it
  // back; installing null brings back the slot's do-nothing object.
  Service* Install(Service* service) {
    Service* previous = installed_;
    installed_ = service;
    return previous;
  }
  // The choice is made on every call, so an install takes effect on the very next Get without
  // callers refreshing anything.
  Service& Get() { return installed_ != nullptr ? *installed_ : standIn_; }

 private:
  Service* installed_ = nullptr;
  StandIn standIn_;
};

ServiceSlot<DownloadService, NoDownload> gDownloadSlot;
ServiceSlot<InputService, NoInput> gInputSlot;
ServiceSlot<SoundService, NoSound> gSoundSlot;
ServiceSlot<ScreenService, NoScreen> gScreenSlot;
ServiceSlot<FontService, NoFonts> gFontsSlot;

}  // namespace

DownloadService* InstallDownloadService(DownloadService* service) { return gDownloadSlot.Install(service); }
InputService* InstallInputService(InputService* service) { return gInputSlot.Install(service); }
SoundService* InstallSoundService(SoundService* service) { return gSoundSlot.Install(service); }
ScreenService* InstallScreenService(ScreenService* service) { return gScreenSlot.Install(service); }
FontService* InstallFontService(FontService* service) { return gFontsSlot.Install(service); }

DownloadService& InstalledDownloadService() { return gDownloadSlot.Get(); }
InputService& InstalledInputService() { return gInputSlot.Get(); }
SoundService& InstalledSoundService() { return gSoundSlot.Get(); }
ScreenService& InstalledScreenService() { return gScreenSlot.Get(); }
FontService& InstalledFontService() { return gFontsSlot.Get(); }
