// HTTP and HTTPS over libcurl: one easy handle per exchange, no signals,
// progress callbacks used for cooperative stopping. The library is loaded
// when the first exchange is set up.
#include "platform/net/internet.h"

#include <mutex>

#include "platform/net/curl_library.h"

namespace {

// The library once PlatformInternetInit has loaded it (null when it could
// not be).
const CurlLibrary* gCurl = nullptr;

const CurlLibrary& Curl() { return *gCurl; }

struct Exchange {
  CURL* curl = nullptr;
  InternetReceiver* receiver = nullptr;
  bool responseSeen = false;
  bool stopped = false;
};

// Tells the receiver about the response the first time the body (or its
// end) is reached; false when it asks to stop.
bool AnnounceResponse(Exchange& ex) {
  if (ex.responseSeen) return true;
  ex.responseSeen = true;
  long status = 0;
  Curl().curl_easy_getinfo(ex.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  if (Curl().curl_easy_getinfo(ex.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
    length = -1;
  if (!ex.receiver->OnResponse(static_cast<int32_t>(status), static_cast<int64_t>(length))) {
    ex.stopped = true;
    return false;
  }
  return true;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  Exchange& ex = *static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  if (!AnnounceResponse(ex)) return bytes == 0 ? 1 : 0;
  if (!ex.receiver->OnData(data, bytes)) {
    ex.stopped = true;
    return bytes == 0 ? 1 : 0;  // any other count than `bytes` ends the transfer
  }
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Exchange& ex = *static_cast<Exchange*>(user);
  if (ex.receiver->KeepGoing()) return 0;
  ex.stopped = true;
  return 1;
}

// Only http and https URLs with a host are taken.
bool UrlIsUsable(const std::string& url) {
  CURLU* parts = Curl().curl_url();
  if (parts == nullptr) return false;
  bool ok = Curl().curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  if (ok)
    ok = Curl().curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         Curl().curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) ok = std::string(scheme) == "http" || std::string(scheme) == "https";
  Curl().curl_free(scheme);
  Curl().curl_free(host);
  Curl().curl_url_cleanup(parts);
  return ok;
}

}  // namespace

void PlatformInternetInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    gCurl = LoadCurl();
    if (gCurl != nullptr) gCurl->curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

InternetResult PlatformInternetRequest(const InternetRequest& request, InternetReceiver& receiver) {
  PlatformInternetInit();
  if (gCurl == nullptr) return InternetResult::NoSession;
  if (!UrlIsUsable(request.url)) return InternetResult::BadUrl;
  Exchange ex;
  ex.receiver = &receiver;
  ex.curl = Curl().curl_easy_init();
  if (ex.curl == nullptr) return InternetResult::NoSession;
  CURL* c = ex.curl;
  Curl().curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  Curl().curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  Curl().curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  Curl().curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  // Always from the server, never from a cache on the way.
  curl_slist* headers = Curl().curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = Curl().curl_slist_append(headers, "Pragma: no-cache");
  if (request.post) {
    headers = Curl().curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
    Curl().curl_easy_setopt(c, CURLOPT_POST, 1L);
    Curl().curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    Curl().curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
  } else {
    headers = Curl().curl_slist_append(headers, "Accept: */*");
  }
  Curl().curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  switch (request.proxyMode) {
    case InternetProxyMode::System: break;  // libcurl reads the proxy variables of the environment
    case InternetProxyMode::Direct: Curl().curl_easy_setopt(c, CURLOPT_PROXY, ""); break;
    case InternetProxyMode::Named: Curl().curl_easy_setopt(c, CURLOPT_PROXY, request.proxy.c_str()); break;
  }
  Curl().curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  Curl().curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
  Curl().curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  Curl().curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  Curl().curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ex);

  const CURLcode code = Curl().curl_easy_perform(c);
  InternetResult result = InternetResult::Complete;
  if (ex.stopped) {
    result = InternetResult::Stopped;
  } else if (code == CURLE_OK) {
    // An empty body calls no writer: the response is told here.
    if (!AnnounceResponse(ex)) result = InternetResult::Stopped;
  } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
    result = InternetResult::BadUrl;
  } else if (ex.responseSeen || code == CURLE_PARTIAL_FILE) {
    result = InternetResult::Interrupted;
  } else {
    result = InternetResult::Failed;
  }
  Curl().curl_slist_free_all(headers);
  Curl().curl_easy_cleanup(c);
  return result;
}
