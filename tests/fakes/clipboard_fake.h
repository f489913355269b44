#pragma once
// An in-memory clipboard that records every write and can be told to fail reads or
// writes. Thread-safe.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/clipboard.h"

namespace tovk::fakes {

class FakeClipboard final : public host::Clipboard {
public:
  // The current text; none plays a clipboard without text (reads fail).
  void set_text(std::optional<std::string> text);
  std::optional<std::string> text() const;
  // Every text written, in order.
  std::vector<std::string> writes() const;
  // Later reads / writes fail with `error` (none: succeed again).
  void fail_reads(std::optional<std::string> error);
  void fail_writes(std::optional<std::string> error);

protected:
  std::expected<std::string, std::string> do_read_text() override;
  std::expected<void, std::string> do_write_text(std::string_view text) override;

private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
  std::vector<std::string> writes_;
  std::optional<std::string> read_error_;
  std::optional<std::string> write_error_;
};

} // namespace tovk::fakes
