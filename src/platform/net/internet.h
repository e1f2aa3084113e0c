// HTTP and HTTPS requests of the internet download, over libcurl. One call
// makes the whole exchange on the calling thread (the download's worker);
// the caller sees the response through a receiver and can stop the
// exchange at any time from the receiver's callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How the request reaches the network: the system's own settings (the
// proxy variables of the environment), a direct connection, or a named
// proxy ("host:port").
enum class InternetProxyMode : uint8_t { System, Direct, Named };

struct InternetRequest {
  std::string url;
  bool post = false;
  // POST only: the Content-Type and the body.
  std::string contentType;
  std::string body;
  InternetProxyMode proxyMode = InternetProxyMode::System;
  std::string proxy;
  std::string userAgent;
};

// What the exchange tells its caller, on the calling thread. Returning false
// from any callback ends the exchange (InternetResult::Stopped).
class InternetReceiver {
 public:
  virtual ~InternetReceiver() = default;
  // The response's status code and its announced length (-1 when the server
  // announced none or an unusable one), once, before any data.
  virtual bool OnResponse(int32_t status, int64_t contentLength) = 0;
  virtual bool OnData(const char* data, size_t size) = 0;
  // Asked about once a second and whenever data moves, also while the
  // connection is still being made.
  virtual bool KeepGoing() = 0;
};

enum class InternetResult : uint8_t {
  Complete,     // the whole response was read
  BadUrl,       // the URL could not be split, or its scheme is not HTTP(S)
  NoSession,    // the library could not be set up
  Failed,       // no connection, no response, or TLS verification failed
  Interrupted,  // the connection broke while the body was read (also a body
                // shorter than its announced length)
  Stopped,      // a receiver callback asked to stop
};

// The whole exchange. Redirects are followed (HTTP and HTTPS only); HTTPS
// verifies the peer's certificate and host name. Signals are never used, so
// the call is safe on a worker thread.
InternetResult PlatformInternetRequest(const InternetRequest& request, InternetReceiver& receiver);

// Sets the library up once; call on the main thread before the first worker
// starts.
void PlatformInternetInit();
