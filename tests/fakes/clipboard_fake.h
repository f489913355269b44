#pragma once
// An in-memory clipboard that records every text written and can be told to fail reads,
// writes or snapshots. It holds either a text, an image (a form without text) or nothing.
// Thread-safe.
#include <cstddef>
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
  // Plays a clipboard that holds only an image ("image/png").
  void set_image(std::string png);
  std::optional<std::string> image() const;
  // Plays `owner`'s application holding `text` selected (X11's PRIMARY); none: nobody does.
  void set_selection(std::optional<host::NativeWindow> owner, std::string text = {});
  // Every text written, in order.
  std::vector<std::string> writes() const;
  std::size_t restores() const;
  // Later reads / writes / snapshots fail with `error` (none: succeed again).
  void fail_reads(std::optional<std::string> error);
  void fail_writes(std::optional<std::string> error);
  void fail_snapshots(std::optional<std::string> error);

protected:
  std::expected<std::string, std::string> do_read_text() override;
  std::expected<void, std::string> do_write_text(std::string_view text) override;
  std::expected<host::ClipboardSnapshot, std::string> do_snapshot() override;
  std::expected<void, std::string> do_restore(const host::ClipboardSnapshot &snapshot) override;
  std::expected<std::optional<std::string>, std::string>
  do_read_selection_of(host::NativeWindow target) override;

private:
  mutable std::mutex mutex_;
  std::vector<host::ClipboardFormat> formats_;
  std::optional<host::NativeWindow> selection_owner_;
  std::string selection_;
  std::vector<std::string> writes_;
  std::size_t restores_ = 0;
  std::optional<std::string> read_error_;
  std::optional<std::string> write_error_;
  std::optional<std::string> snapshot_error_;
};

} // namespace tovk::fakes
