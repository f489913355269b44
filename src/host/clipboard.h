#pragma once
// The system clipboard's text. Contents are the user's: never logged, never put into an
// error text. Every back-end shares the public calls; it implements only the hooks.
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/desktop.h"

namespace tovk::host {

// One form of the clipboard's contents as the platform names it (a MIME type or an X11
// target), with the data type and unit size the owner answered with, and its bytes.
struct ClipboardFormat {
  std::string name;
  std::string type;
  int unit_bits = 8;
  std::string data;
  bool operator==(const ClipboardFormat &) const = default;
};

// The clipboard's contents at one moment, in every form that could be read; no forms
// means it held nothing readable.
struct ClipboardSnapshot {
  std::vector<ClipboardFormat> formats;
  bool operator==(const ClipboardSnapshot &) const = default;
};

inline constexpr std::string_view kPlainTextFormat = "text/plain;charset=utf-8";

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

  // Every form the clipboard holds now (text, images, files, ...) as far as this platform
  // can copy them. Error: the platform's text. Blocks; any thread.
  std::expected<ClipboardSnapshot, std::string> snapshot() { return do_snapshot(); }

  // Puts a snapshot's contents back, replacing what the clipboard holds; an empty snapshot
  // leaves the clipboard empty. Error: the platform's text. Blocks; any thread.
  std::expected<void, std::string> restore(const ClipboardSnapshot &snapshot) {
    return do_restore(snapshot);
  }

  // The text selected in `target`'s application where the platform keeps a selection apart
  // from the clipboard (X11's PRIMARY): none when that application holds no selection now
  // or the platform keeps none. Sends no key and leaves the clipboard as it is. Error: the
  // platform's text. Blocks for one selection call; any thread.
  std::expected<std::optional<std::string>, std::string> read_selection_of(NativeWindow target) {
    if (target == 0)
      return std::nullopt;
    return do_read_selection_of(target);
  }

  // The program is ending: from now on a call that waits for another program's answer (a
  // read, a snapshot, a selection) gives up at once, so an owner that never answers cannot
  // hold the end up. Changes this program makes (a write, a restore) still go through. Any
  // thread.
  void give_up_waiting() { do_give_up_waiting(); }

  // The program is about to end: when it holds the clipboard, its contents are handed to
  // the desktop's clipboard manager where one runs, so they outlive the program; waits at
  // most `bound` for the manager. Nothing where no manager runs or another program holds
  // the clipboard. Loop thread, while the loop still runs.
  void persist(std::chrono::milliseconds bound) { do_persist(bound); }

protected:
  virtual void do_give_up_waiting() {}
  virtual void do_persist(std::chrono::milliseconds) {}
  virtual std::expected<std::string, std::string> do_read_text() = 0;
  virtual std::expected<std::optional<std::string>, std::string>
  do_read_selection_of(NativeWindow) {
    return std::nullopt;
  }
  virtual std::expected<void, std::string> do_write_text(std::string_view text) = 0;
  // By default only the text is kept: a clipboard without text snapshots as empty, and
  // restoring an empty snapshot writes the empty text.
  virtual std::expected<ClipboardSnapshot, std::string> do_snapshot() {
    auto text = do_read_text();
    if (!text)
      return ClipboardSnapshot{};
    return ClipboardSnapshot{
        {ClipboardFormat{std::string(kPlainTextFormat), "UTF8_STRING", 8, std::move(*text)}}};
  }
  virtual std::expected<void, std::string> do_restore(const ClipboardSnapshot &snapshot) {
    for (const ClipboardFormat &f : snapshot.formats)
      if (f.name == kPlainTextFormat)
        return do_write_text(f.data);
    return do_write_text("");
  }
};

} // namespace tovk::host
