// The memory figures a game can read: what this program holds in physical
// memory and what the system could still give it without swapping.
#pragma once

#include <cstdint>

// The program's resident memory (its working set) in bytes; -1 when the
// system does not say.
int64_t PlatformProcessMemoryBytes();
// The physical memory available for new work in bytes (free memory plus the
// caches the system would give up); -1 when the system does not say.
int64_t PlatformAvailableMemoryBytes();
