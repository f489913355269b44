#include "fakes/clipboard_fake.h"

namespace tovk::fakes {
namespace {

host::ClipboardFormat text_format(std::string text) {
  return {std::string(host::kPlainTextFormat), "UTF8_STRING", 8, std::move(text)};
}

std::optional<std::string> find(const std::vector<host::ClipboardFormat> &formats,
                                std::string_view name) {
  for (const auto &f : formats)
    if (f.name == name)
      return f.data;
  return std::nullopt;
}

} // namespace

void FakeClipboard::set_text(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  formats_.clear();
  if (text)
    formats_.push_back(text_format(std::move(*text)));
}

std::optional<std::string> FakeClipboard::text() const {
  std::lock_guard lock(mutex_);
  return find(formats_, host::kPlainTextFormat);
}

void FakeClipboard::set_image(std::string png) {
  std::lock_guard lock(mutex_);
  formats_ = {host::ClipboardFormat{"image/png", "image/png", 8, std::move(png)}};
}

std::optional<std::string> FakeClipboard::image() const {
  std::lock_guard lock(mutex_);
  return find(formats_, "image/png");
}

void FakeClipboard::set_selection(std::optional<host::NativeWindow> owner, std::string text) {
  std::lock_guard lock(mutex_);
  selection_owner_ = owner;
  selection_ = std::move(text);
}

std::expected<std::optional<std::string>, std::string>
FakeClipboard::do_read_selection_of(host::NativeWindow target) {
  std::lock_guard lock(mutex_);
  if (read_error_)
    return std::unexpected(*read_error_);
  if (selection_owner_ != target)
    return std::nullopt;
  return selection_;
}

std::vector<std::string> FakeClipboard::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::size_t FakeClipboard::restores() const {
  std::lock_guard lock(mutex_);
  return restores_;
}

void FakeClipboard::fail_reads(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  read_error_ = std::move(error);
}

void FakeClipboard::fail_writes(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  write_error_ = std::move(error);
}

void FakeClipboard::fail_snapshots(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  snapshot_error_ = std::move(error);
}

std::expected<std::string, std::string> FakeClipboard::do_read_text() {
  std::lock_guard lock(mutex_);
  if (read_error_)
    return std::unexpected(*read_error_);
  auto text = find(formats_, host::kPlainTextFormat);
  if (!text)
    return std::unexpected(std::string("The clipboard holds no text."));
  return *text;
}

std::expected<void, std::string> FakeClipboard::do_write_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (write_error_)
    return std::unexpected(*write_error_);
  formats_ = {text_format(std::string(text))};
  writes_.emplace_back(text);
  return {};
}

std::expected<host::ClipboardSnapshot, std::string> FakeClipboard::do_snapshot() {
  std::lock_guard lock(mutex_);
  if (snapshot_error_)
    return std::unexpected(*snapshot_error_);
  return host::ClipboardSnapshot{formats_};
}

std::expected<void, std::string>
FakeClipboard::do_restore(const host::ClipboardSnapshot &snapshot) {
  std::lock_guard lock(mutex_);
  if (write_error_)
    return std::unexpected(*write_error_);
  formats_ = snapshot.formats;
  ++restores_;
  return {};
}

} // namespace tovk::fakes
