#include "fakes/clipboard_fake.h"

namespace tovk::fakes {

void FakeClipboard::set_text(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

std::optional<std::string> FakeClipboard::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

std::vector<std::string> FakeClipboard::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void FakeClipboard::fail_reads(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  read_error_ = std::move(error);
}

void FakeClipboard::fail_writes(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  write_error_ = std::move(error);
}

std::expected<std::string, std::string> FakeClipboard::do_read_text() {
  std::lock_guard lock(mutex_);
  if (read_error_)
    return std::unexpected(*read_error_);
  if (!text_)
    return std::unexpected(std::string("The clipboard holds no text."));
  return *text_;
}

std::expected<void, std::string> FakeClipboard::do_write_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (write_error_)
    return std::unexpected(*write_error_);
  text_ = std::string(text);
  writes_.emplace_back(text);
  return {};
}

} // namespace tovk::fakes
