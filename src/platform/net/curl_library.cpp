#include "platform/net/curl_library.h"

namespace {

CurlLibrary gLibrary;

bool Load(CurlLibrary& table) {
  SharedLibraries libraries;
  // The library by the name of the ABI it was built against.
  if (!libraries.OpenFirstOf({"libcurl.so.4"})) return false;
  bool complete = true;
  VARN_CURL_FUNCTIONS(VARN_LIBRARY_FIND)
  return complete;
}

}  // namespace

const CurlLibrary* LoadCurl() {
  static const bool loaded = Load(gLibrary);
  return loaded ? &gLibrary : nullptr;
}
