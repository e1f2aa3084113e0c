/*
 * Reads memory figures from Linux's /proc files, with sysinfo as the fallback for available
 * memory; either function gives -1 when no figure can be read.
 */
#include "platform/system_memory.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int64_t PlatformProcessMemoryBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return -1;
  long long size = 0;
  long long resident = 0;
  // statm's second field counts resident pages, so 5000 pages at a 4096-byte page give 20480000
  // bytes.
  const int read = std::fscanf(file, "%lld %lld", &size, &resident);
  std::fclose(file);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (read != 2 || resident < 0 || page <= 0) return -1;
  return static_cast<int64_t>(resident) * page;
}

int64_t PlatformAvailableMemoryBytes() {
  // The kernel's own estimate; systems without it get free memory and
  // buffers.
  if (std::FILE* file = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, file) != nullptr) {
      if (std::strncmp(line, "MemAvailable:", 13) == 0) {
        // The label is 13 characters; an unparsable value falls through to sysinfo.
        if (std::sscanf(line + 13, "%lld", &kilobytes) != 1) kilobytes = -1;
        break;
      }
    }
    std::fclose(file);
    if (kilobytes >= 0) return static_cast<int64_t>(kilobytes) * 1024;
  }
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return -1;
  // sysinfo counts memory in units of mem_unit bytes.
  return static_cast<int64_t>(info.freeram + info.bufferram) * static_cast<int64_t>(info.mem_unit);
}
