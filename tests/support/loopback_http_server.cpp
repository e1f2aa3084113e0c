/*
 * Runs the server on one background thread that handles one connection at a time. The constructor
 * binds a loopback socket to a port the kernel picks and starts Run; Run accepts each client and
 * hands it to Answer, which reads one request, records it, picks a canned response and sends it.
 * The response table and the request log are shared with the test thread under mutex_. stop_, set
 * by the destructor before the join, is the only other shared state, and every loop checks it.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace {

// The server never runs longer than this, whatever the test does.
constexpr auto kLifetime = std::chrono::seconds(30);

// Waits up to `ms` for the socket to become readable.
bool Readable(int socket, int ms) {
  // poll also reports a hang-up or error as an event, so the caller's next recv sees the closed
  // socket.
  pollfd p{socket, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

void SendAll(int socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
    // process; an error or a zero-byte send gives up and leaves the rest unsent.
    const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel pick a free port; getsockname then reads it back for port() and Url.
  address.sin_port = 0;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 8);
  socklen_t size = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // The thread starts last because Run reads listener_, which must already be listening.
  thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Run and Answer check stop_ every 20 ms, so the join returns soon; the listener is closed only
  // after the thread can no longer touch it.
  stop_.store(true);
  thread_.join();
  close(listener_);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://localhost:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, LoopbackResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  responses_[path] = std::move(response);
}

LoopbackResponse LoopbackHttpServer::Ok(const std::string& body) {
  return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n", body,
          false};
}

std::vector<LoopbackRequest> LoopbackHttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::Run() {
  const auto deadline = std::chrono::steady_clock::now() + kLifetime;
  while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
    // The 20 ms poll stops the loop from blocking in accept, so it keeps checking stop_ and the
    // deadline.
    if (!Readable(listener_, 20)) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    Answer(client);
    close(client);
  }
}

void LoopbackHttpServer::Answer(int client) {
  // The request: headers, then as many body bytes as Content-Length says.
  std::string received;
  // A request gets five seconds to arrive; if time runs out after the header end was seen, the
  // request is still answered with whatever body arrived.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  size_t headerEnd = std::string::npos;
  size_t wanted = 0;
  char chunk[4096];
  while (std::chrono::steady_clock::now() < deadline && !stop_.load()) {
    // Finished once the headers and the whole body are in: a header end at 100 with Content-Length
    // 12 needs 100 + 4 + 12 = 116 bytes.
    if (headerEnd != std::string::npos && received.size() >= headerEnd + 4 + wanted) break;
    if (!Readable(client, 20)) continue;
    const ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    received.append(chunk, static_cast<size_t>(n));
    // The header end is searched for only until it is found, and the assignment in the condition
    // records it; the headers are lowered on a copy so the name matches in any case.
    if (headerEnd == std::string::npos && (headerEnd = received.find("\r\n\r\n")) != std::string::npos) {
      const std::string lower = [&] {
        std::string s = received.substr(0, headerEnd);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
      }();
      const size_t length = lower.find("content-length:");
      // 15 is the length of "content-length:", and strtoul skips the spaces after it. With no such
      // header, wanted stays 0 and only the headers are waited for.
      if (length != std::string::npos) wanted = std::strtoul(lower.c_str() + length + 15, nullptr, 10);
    }
  }
  if (headerEnd == std::string::npos) return;
  LoopbackRequest request;
  const size_t lineEnd = received.find("\r\n");
  request.requestLine = received.substr(0, lineEnd);
  request.headers = received.substr(lineEnd + 2, headerEnd - lineEnd - 2);
  request.body = received.substr(headerEnd + 4);
  LoopbackResponse response{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n", "not found",
                            false};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    // Cutting at the last space drops the protocol version and leaves "METHOD target"; because
    // paths match as suffixes, the method in front and a proxied absolute URL do not matter.
    const std::string target = request.requestLine.substr(0, request.requestLine.rfind(' '));
    const std::string plain = target.substr(0, target.find('?'));
    auto endsWith = [](const std::string& text, const std::string& end) {
      return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // An exact match (with the query) wins over a match of the path alone.
    for (const auto& [path, canned] : responses_) {
      // A later match overwrites an earlier one, so among several matching keys the last in the
      // map's order wins. The second loop runs afterwards, so a match on the full target with its
      // query beats one on the path alone.
      if (endsWith(plain, path)) response = canned;
    }
    for (const auto& [path, canned] : responses_) {
      if (endsWith(target, path)) response = canned;
    }
  }
  SendAll(client, response.head + response.body);
  if (!response.stall) return;
  // A slow server: holds the connection until the client leaves.
  while (!stop_.load() && std::chrono::steady_clock::now() < deadline + kLifetime) {
    if (Readable(client, 20)) {
      if (recv(client, chunk, sizeof chunk, 0) <= 0) return;
    }
  }
}
