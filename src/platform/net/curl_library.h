// libcurl, loaded when the first download starts rather than at start-up:
// it and the TLS, name and authentication libraries it brings are a quarter
// of the program's shared libraries, and most games download nothing. The
// calls go through this table.
#pragma once

#include <curl/curl.h>

#include "platform/shared_library.h"

// clang-format off
#define VARN_CURL_FUNCTIONS(X) \
  X(curl_global_init)          \
  X(curl_easy_init)            \
  X(curl_easy_setopt)          \
  X(curl_easy_perform)         \
  X(curl_easy_getinfo)         \
  X(curl_easy_cleanup)         \
  X(curl_slist_append)         \
  X(curl_slist_free_all)       \
  X(curl_url)                  \
  X(curl_url_set)              \
  X(curl_url_get)              \
  X(curl_url_cleanup)          \
  X(curl_free)
// clang-format on

struct CurlLibrary {
  VARN_CURL_FUNCTIONS(VARN_LIBRARY_MEMBER)
};

// Loads the library on the first call, from any thread (later calls give the
// same answer); null when it or one of the functions cannot be loaded.
const CurlLibrary* LoadCurl();
