#include "user_files.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "mirvuk/spelling.h"

namespace nuvak {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int err) {
  return std::system_category().message(err);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
};

std::expected<std::optional<std::string>, std::string> read_whole(const fs::path &file) {
  Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    if (errno == ENOENT)
      return std::optional<std::string>{};
    return std::unexpected(errno_text(errno));
  }
  std::string data;
  char buf[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(errno_text(errno));
    }
    if (n == 0)
      break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>{std::move(data)};
}

} // namespace

UserMapFile read_user_map(const fs::path &file) {
  UserMapFile out;
  auto text = read_whole(file);
  if (!text) {
    out.state = UserMapFile::State::Unreadable;
    out.problem = "could not be read: " + text.error();
    return out;
  }
  if (!*text)
    return out;
  // Invalid UTF-8 inside a string is a parse error too.
  nlohmann::json value = nlohmann::json::parse(**text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    out.state = UserMapFile::State::Damaged;
    out.problem = value.is_discarded() ? "is not valid JSON" : "is not a JSON object";
    return out;
  }
  out.state = UserMapFile::State::Read;
  out.map.reserve(value.size());
  std::size_t dropped = 0;
  for (auto &[key, member] : value.items()) {
    if (member.is_string())
      out.map.insert_or_assign(mirvuk::fold_bangla_spelling(key),
                               mirvuk::fold_bangla_spelling(member.get_ref<const std::string &>()));
    else
      ++dropped;
  }
  if (dropped > 0) {
    out.state = UserMapFile::State::Damaged;
    out.problem = std::to_string(dropped) + " member(s) whose value is not a string were left out";
  }
  return out;
}

std::string write_user_map(const TextMap &map) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto &[key, value] : map)
    object[key] = value;
  // Replacement characters rather than an exception for a value that is not UTF-8.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<void, std::string> move_aside_to_bak(const fs::path &file) {
  fs::path bak = file;
  bak += ".bak";
  if (::rename(file.c_str(), bak.c_str()) != 0 && errno != ENOENT)
    return std::unexpected("Could not move " + file.string() + " aside: " + errno_text(errno));
  return {};
}

} // namespace nuvak
