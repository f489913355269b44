#include "fakes/typer_fake.h"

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

FakeTyper::~FakeTyper() {
  log_->record_drop(held_);
}

std::expected<void, std::string> FakeTyper::do_press(host::Key key) {
  auto r = log_->record("press " + key_name(key));
  if (r)
    held_.insert(key);
  return r;
}

std::expected<void, std::string> FakeTyper::do_release(host::Key key) {
  auto r = log_->record("release " + key_name(key));
  if (r)
    held_.erase(key);
  return r;
}

std::expected<void, std::string> FakeTyper::do_type_text(std::u32string_view text) {
  return log_->record("type " + utf8::to_utf8(text));
}

std::expected<void, std::string> FakeTyper::do_tap(host::EditKey key) {
  return log_->record("tap " + edit_key_name(key));
}

host::SyntheticTyperFactory typer_factory(std::shared_ptr<KeyEventLog> log) {
  return [log]() -> std::expected<std::unique_ptr<host::SyntheticTyper>, std::string> {
    if (auto created = log->record_creation(); !created)
      return std::unexpected(std::move(created.error()));
    return std::make_unique<FakeTyper>(log);
  };
}

} // namespace tovk::fakes
