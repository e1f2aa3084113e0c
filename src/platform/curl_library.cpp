/*
 * Loads libcurl at run time and fills one global table with each function the VARN_CURL_FUNCTIONS
 * list names. LoadCurl tries this once and hands out the table only when every name resolved.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

namespace {

// The library by the name of the ABI it was built against.
constexpr const char* kLibrary = "libcurl.so.4";

CurlLibrary gLibrary;

bool Load() {
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  bool complete = true;
#define VARN_CURL_FIND(name)                                                       \
  gLibrary.name = reinterpret_cast<decltype(gLibrary.name)>(dlsym(handle, #name)); \
  complete = complete && gLibrary.name != nullptr;
  VARN_CURL_FUNCTIONS(VARN_CURL_FIND)
#undef VARN_CURL_FIND
  return complete;
}

}  // namespace

const CurlLibrary* LoadCurl() {
  // The static initialiser runs Load exactly once, even across threads, so a failed load is never
  // retried and every later call gets null.
  static const bool loaded = Load();
  return loaded ? &gLibrary : nullptr;
}
