// HTTP and HTTPS over libcurl: one easy handle per exchange, no signals,
// progress callbacks used for cooperative stopping.
#include "platform/internet.h"

#include <curl/curl.h>

#include <mutex>

namespace {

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
  curl_easy_getinfo(ex.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(ex.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) length = -1;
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
  CURLU* parts = curl_url();
  if (parts == nullptr) return false;
  bool ok = curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  if (ok) ok = curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
               curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) ok = std::string(scheme) == "http" || std::string(scheme) == "https";
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parts);
  return ok;
}

}  // namespace

void PlatformInternetInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

InternetResult PlatformInternetRequest(const InternetRequest& request, InternetReceiver& receiver) {
  if (!UrlIsUsable(request.url)) return InternetResult::BadUrl;
  PlatformInternetInit();
  Exchange ex;
  ex.receiver = &receiver;
  ex.curl = curl_easy_init();
  if (ex.curl == nullptr) return InternetResult::NoSession;
  CURL* c = ex.curl;
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  // Always from the server, never from a cache on the way.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  if (request.post) {
    headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
  } else {
    headers = curl_slist_append(headers, "Accept: */*");
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  switch (request.proxyMode) {
    case InternetProxyMode::System:
      break;  // libcurl reads the proxy variables of the environment
    case InternetProxyMode::Direct:
      curl_easy_setopt(c, CURLOPT_PROXY, "");
      break;
    case InternetProxyMode::Named:
      curl_easy_setopt(c, CURLOPT_PROXY, request.proxy.c_str());
      break;
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ex);

  const CURLcode code = curl_easy_perform(c);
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
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return result;
}
