#pragma once
// The system clipboard's text. Contents are the user's: never logged, never put into an
// error text. Every back-end shares the public calls; it implements only the hooks.
#include <expected>
#include <string>
#include <string_view>

namespace tovk::host {

class Clipboard {
public:
  virtual ~Clipboard() = default;

  // The clipboard's current text. Error: the platform's text (the clipboard is held by
  // another program, holds no text, ...), passed on unchanged. Blocks for one clipboard
  // call; any thread.
  std::expected<std::string, std::string> read_text() { return do_read_text(); }

  // Makes `text` the clipboard's text, replacing whatever it held. Error: the platform's
  // text. Blocks for one clipboard call; any thread.
  std::expected<void, std::string> write_text(std::string_view text) { return do_write_text(text); }

protected:
  virtual std::expected<std::string, std::string> do_read_text() = 0;
  virtual std::expected<void, std::string> do_write_text(std::string_view text) = 0;
};

} // namespace tovk::host
