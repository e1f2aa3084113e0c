#include "state/service_values.h"

namespace {

class NoServices final : public ServiceValues {
 public:
  int32_t DownloadProgress(int32_t) override { return 0; }
  void AbortDownload() override {}
  int32_t MousePosition(int32_t) override { return 0; }
  void MoveMousePointer(int32_t, int32_t) override {}
  void ApplyMousePointerVisibility() override {}
  int32_t GetKeyAssignment(int32_t, bool, Game_System*) override { return 0; }
  void SetKeyAssignment(int32_t, int32_t, bool, Game_System*) override {}
  std::string KeyAssignmentName(int32_t, bool) override { return {}; }
  int32_t SoundTempo(int32_t) override { return 0; }
  void SetSoundVolume(int32_t, int32_t) override {}
  void SetSoundTempo(int32_t, int32_t) override {}
  void ReapplySoundCorrection(int32_t) override {}
  void SwitchScreenMode(int32_t) override {}
  void ClearFontCache() override {}
};

NoServices gNoServices;
ServiceValues* gServices = &gNoServices;

}  // namespace

void InstallServiceValues(ServiceValues* services) { gServices = services ? services : &gNoServices; }

ServiceValues& Services() { return *gServices; }
