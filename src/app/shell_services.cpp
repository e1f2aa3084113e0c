#include "app/shell_services.h"

#include "app/error_sink.h"
#include "data/stream_functions.h"
#include "world/picture_map_source.h"

void InstallShellServices() {
  InstallShellErrorSink();
  InstallDataFilesAsGameFileSource();
  InstallMapAsPictureSource();
}
