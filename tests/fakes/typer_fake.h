#pragma once
// Synthetic typers that log into the keyboard fakes' shared KeyEventLog: besides the key
// entries there, "type {text}" and "tap backspace". Scripted failures work the same way
// (e.g. log->fail("tap backspace", "...")).
#include <memory>

#include "fakes/keyboard_fake.h"
#include "host/text_typing.h"

namespace tovk::fakes {

// "backspace", "delete", "enter", "tab", "escape", "left", "right".
std::string edit_key_name(host::EditKey key);

class FakeTyper final : public host::SyntheticTyper {
public:
  explicit FakeTyper(std::shared_ptr<KeyEventLog> log) : log_(std::move(log)) {}
  ~FakeTyper() override;

protected:
  std::expected<void, std::string> do_press(host::Key key) override;
  std::expected<void, std::string> do_release(host::Key key) override;
  std::expected<void, std::string> do_type_text(std::u32string_view text) override;
  std::expected<void, std::string> do_tap(host::EditKey key) override;

private:
  std::shared_ptr<KeyEventLog> log_;
  std::set<host::Key> held_;
};

host::SyntheticTyperFactory typer_factory(std::shared_ptr<KeyEventLog> log);

} // namespace tovk::fakes
