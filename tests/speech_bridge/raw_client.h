#pragma once

// A raw loopback connection, for clients no browser would be: a request sent a byte at a
// time, a body that never ends, a connection that says nothing. Plain sockets, Winsock on
// Windows.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tovk::testing {

class RawClient {
public:
  explicit RawClient(std::uint16_t port) {
#ifdef _WIN32
    WSADATA data;
    winsock_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ == kNoSocket)
      return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // A send the bridge never takes must fail the test, not hang it.
#ifdef _WIN32
    const DWORD wait = 10000;
#else
    const timeval wait{10, 0};
#endif
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&wait), sizeof wait);
  }
  ~RawClient() {
#ifdef _WIN32
    if (fd_ != kNoSocket)
      ::closesocket(fd_);
    if (winsock_)
      WSACleanup();
#else
    if (fd_ != kNoSocket)
      ::close(fd_);
#endif
  }
  RawClient(const RawClient &) = delete;
  RawClient &operator=(const RawClient &) = delete;

  bool connected() const {
    return connected_;
  }

  // False once the bridge has closed the connection (or a send timed out).
  bool send_all(std::string_view data) {
#ifdef _WIN32
    constexpr int kFlags = 0; // Windows raises no signal on a closed connection
#else
    constexpr int kFlags = MSG_NOSIGNAL;
#endif
    while (!data.empty()) {
      const auto n = ::send(fd_, data.data(),
                            static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)), kFlags);
      if (n <= 0)
        return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Reads what has arrived without waiting; true once the bridge has closed the connection.
  bool closed() {
    return closed_within(std::chrono::milliseconds(0));
  }

  // Reads what arrives within `wait`; true once the bridge has closed the connection.
  bool closed_within(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (true) {
      const auto left = std::max<long long>(
          0, std::chrono::ceil<std::chrono::microseconds>(until - std::chrono::steady_clock::now())
                 .count());
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd_, &readable);
      timeval timeout{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
      const int ready = ::select(static_cast<int>(fd_ + 1), &readable, nullptr, nullptr, &timeout);
      if (ready == 0)
        return false;
      if (ready < 0)
        return true;
      const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0)
        return true; // closed, or reset
      received_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  const std::string &received() const {
    return received_;
  }

private:
#ifdef _WIN32
  using Socket = SOCKET;
  static constexpr Socket kNoSocket = INVALID_SOCKET;
  bool winsock_ = false;
#else
  using Socket = int;
  static constexpr Socket kNoSocket = -1;
#endif
  Socket fd_ = kNoSocket;
  bool connected_ = false;
  std::string received_;
};

} // namespace tovk::testing
