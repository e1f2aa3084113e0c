// A tiny HTTP/1.1 server on 127.0.0.1 for the download tests. It answers
// each connection from a table of canned responses by path, records the
// requests it saw, and stops by itself: every wait is bounded, and the
// server thread ends at its deadline or when the object goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackResponse {
  // The raw bytes sent first: status line, headers and as much body as is
  // given.
  std::string head;
  std::string body;
  // Keep the connection open after the body (a slow server) until the
  // client leaves or the server stops.
  bool stall = false;
};

struct LoopbackRequest {
  std::string requestLine;
  std::string headers;  // the header lines as received
  std::string body;
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int32_t port() const { return port_; }
  // "http://localhost:PORT" + path.
  std::string Url(const std::string& path) const;
  // The response for requests whose target ends with `path`, with or
  // without the query (the full URL of a proxied request too). Unknown
  // paths get 404.
  void Serve(const std::string& path, LoopbackResponse response);
  // A 200 response with a Content-Length.
  static LoopbackResponse Ok(const std::string& body);
  std::vector<LoopbackRequest> Requests();

 private:
  void Run();
  void Answer(int socket);

  int listener_ = -1;
  int32_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::map<std::string, LoopbackResponse> responses_;
  std::vector<LoopbackRequest> requests_;
  std::thread thread_;
};
