#pragma once
// Synthetic typing of whole texts and editing keys, for putting Bangla into other
// programs. Extends the synthetic keyboard: an instance is made per operation and
// releases what it holds when dropped. Typed text is never logged.
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "host/synthetic_keyboard.h"

namespace tovk::host {

enum class EditKey { backspace, delete_forward, enter, tab, escape, left, right };

class SyntheticTyper : public SyntheticKeyboard {
public:
  // Types `text` (UTF-8) character by character into the focused window, whatever the
  // keyboard layout. Line breaks type Enter, tabs Tab. Error: the platform's text; the
  // characters before the failing one have been typed. The calling thread.
  std::expected<void, std::string> type_text(std::string_view text) {
    if (text.empty())
      return {};
    return do_type_text(utf8::to_utf32(text));
  }

  // Presses and releases `key` `count` times.
  std::expected<void, std::string> tap(EditKey key, std::size_t count = 1) {
    for (std::size_t i = 0; i < count; ++i)
      if (auto r = do_tap(key); !r)
        return r;
    return {};
  }

protected:
  virtual std::expected<void, std::string> do_type_text(std::u32string_view text) = 0;
  virtual std::expected<void, std::string> do_tap(EditKey key) = 0;
};

using SyntheticTyperFactory =
    std::function<std::expected<std::unique_ptr<SyntheticTyper>, std::string>()>;

} // namespace tovk::host
