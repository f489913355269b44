#include "fakes/keyboard_fake.h"

#include "base/utf8.h"

namespace tovk::fakes {

std::string edit_key_name(host::EditKey key) {
  switch (key) {
  case host::EditKey::backspace:
    return "backspace";
  case host::EditKey::delete_forward:
    return "delete";
  case host::EditKey::enter:
    return "enter";
  case host::EditKey::tab:
    return "tab";
  case host::EditKey::escape:
    return "escape";
  case host::EditKey::left:
    return "left";
  case host::EditKey::right:
    return "right";
  }
  return "?";
}

std::string key_name(host::Key key) {
  switch (key) {
  case host::Key::control:
    return "control";
  case host::Key::alt:
    return "alt";
  case host::Key::shift:
    return "shift";
  case host::Key::c:
    return "c";
  case host::Key::v:
    return "v";
  }
  return "?";
}

std::vector<std::string> KeyEventLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void KeyEventLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::size_t KeyEventLog::keyboards_created() const {
  std::lock_guard lock(mutex_);
  return created_;
}

void KeyEventLog::fail(std::string entry, std::string error) {
  std::lock_guard lock(mutex_);
  failures_[std::move(entry)] = std::move(error);
}

void KeyEventLog::fail_creation(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  creation_error_ = std::move(error);
}

void KeyEventLog::on_entry(std::function<void(const std::string &)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::expected<void, std::string> KeyEventLog::record(std::string entry) {
  std::function<void(const std::string &)> observer;
  {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(entry);
    if (it != failures_.end()) {
      std::string error = std::move(it->second);
      failures_.erase(it);
      entries_.push_back(entry + " failed");
      return std::unexpected(std::move(error));
    }
    entries_.push_back(entry);
    observer = observer_;
  }
  if (observer)
    observer(entry);
  return {};
}

std::expected<void, std::string> KeyEventLog::record_creation() {
  std::lock_guard lock(mutex_);
  if (creation_error_)
    return std::unexpected(*creation_error_);
  ++created_;
  entries_.push_back("create");
  return {};
}

void KeyEventLog::record_drop(const std::set<host::Key> &held) {
  std::lock_guard lock(mutex_);
  for (host::Key key : held)
    entries_.push_back("release " + key_name(key));
  entries_.push_back("drop");
}

host::SyntheticKeyboardFactory keyboard_factory(std::shared_ptr<KeyEventLog> log) {
  return [log]() -> std::expected<std::unique_ptr<host::SyntheticKeyboard>, std::string> {
    if (auto created = log->record_creation(); !created)
      return std::unexpected(std::move(created.error()));
    return std::make_unique<FakeKeyboard>(log);
  };
}

FakeKeyboard::~FakeKeyboard() {
  log_->record_drop(held_);
}

std::expected<void, std::string> FakeKeyboard::do_press(host::Key key) {
  auto r = log_->record("press " + key_name(key));
  if (r)
    held_.insert(key);
  return r;
}

std::expected<void, std::string> FakeKeyboard::do_release(host::Key key) {
  auto r = log_->record("release " + key_name(key));
  if (r)
    held_.erase(key);
  return r;
}

std::expected<void, std::string> FakeKeyboard::do_click(host::Key key) {
  return log_->record("click " + key_name(key));
}

std::expected<void, std::string> FakeKeyboard::do_type_text(std::u32string_view text) {
  return log_->record("type " + utf8::to_utf8(text));
}

std::expected<void, std::string> FakeKeyboard::do_tap(host::EditKey key) {
  return log_->record("tap " + edit_key_name(key));
}

} // namespace tovk::fakes
