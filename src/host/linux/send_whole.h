#pragma once
// Writing a whole frame to a stream socket whose reader may be slow or gone, for both ends of
// the Fcitx5 engine's channel.
#include <cerrno>
#include <cstddef>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>

namespace tovk::host::linux_host {

// Writes all of `frame` to `fd`, going on after a signal and waiting up to `wait_ms` each
// time the socket is full. False when the peer does not take it in time or is gone (never a
// SIGPIPE); part of the frame may then have gone, so the stream is no longer whole.
inline bool send_whole(int fd, std::string_view frame, int wait_ms) {
  std::size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, wait_ms) > 0)
        continue;
    }
    return false;
  }
  return true;
}

} // namespace tovk::host::linux_host
