#pragma once
// The messages between the program and the input method addon it serves on desktops whose
// framework loads engines as addons (Fcitx5): the addon hands over each key and the focus
// changes, the program answers each key and sends the word's edits. Frames are a 32-bit
// little-endian length, then a type byte and fixed fields; texts are UTF-8 with their own
// length. Pure code: the addon builds it too, without the program's libraries.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovk::host::wire {

// Bumped when a message changes: the two sides refuse each other then.
inline constexpr std::uint32_t kVersion = 1;
// No message comes near this: a longer frame is a broken or foreign peer.
inline constexpr std::uint32_t kMaxFrame = 64 * 1024;

struct Rect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect &) const = default;
};

// ---- Addon to program ----
struct Hello {
  std::uint32_t version = kVersion;
  bool operator==(const Hello &) const = default;
};
// A key press the focused application got. `unicode`: the character it types (0 for none, or
// with Control or Alt held); `caret`: the application's caret in screen pixels.
struct Key {
  std::uint32_t token = 0;
  std::uint32_t sym = 0;    // X11 keysym
  std::uint32_t code = 0;   // hardware code
  std::uint32_t states = 0; // X11 modifier mask
  std::uint32_t unicode = 0;
  Rect caret;
  bool operator==(const Key &) const = default;
};
// The word ended outside the keys (focus change, a click, a reset); what was shown is kept
// in the application. `breaks`: how many breaks the addon has had, this one counted.
struct WordBreak {
  std::uint32_t breaks = 0;
  bool operator==(const WordBreak &) const = default;
};
// The user chose another input method: typing is off.
struct SwitchedAway {
  bool operator==(const SwitchedAway &) const = default;
};
struct Caret {
  Rect caret;
  bool operator==(const Caret &) const = default;
};

// ---- Program to addon ----
// Typing on or off; off names the input method to give the user's windows back ("" none).
struct State {
  bool on = false;
  std::string give_back;
  bool operator==(const State &) const = default;
};
struct Verdict {
  std::uint32_t token = 0;
  bool swallow = false; // false: the word so far goes in, then the key to the application
  bool operator==(const Verdict &) const = default;
};
// Edits and commits name the breaks the program had seen: one made before a break the
// program had not heard of yet is about a word already kept, and is dropped.
struct Edit {
  std::uint32_t breaks = 0;
  std::uint32_t erase = 0; // characters off the end of the word
  std::string text;        // then appended
  bool operator==(const Edit &) const = default;
};
// The word goes to the application, `tail` after it in the same text.
struct Commit {
  std::uint32_t breaks = 0;
  std::string tail;
  bool operator==(const Commit &) const = default;
};
// A key kept back behind text owed (by its token): the word goes in, then the key.
struct PassKey {
  std::uint32_t token = 0;
  bool operator==(const PassKey &) const = default;
};
// The word goes in, then Enter.
struct Enter {
  bool operator==(const Enter &) const = default;
};

using Message = std::variant<Hello, Key, WordBreak, SwitchedAway, Caret, State, Verdict, Edit,
                             Commit, PassKey, Enter>;

// The frame for `message`, its length prefix included.
std::string encode(const Message &message);

// One frame's body (after the length). Error: why it is refused (unknown type, wrong size,
// text that is not UTF-8).
std::expected<Message, std::string> decode(std::string_view body);

// Collects bytes from a stream and gives out whole frames' messages in order.
class FrameReader {
public:
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next message; none while a frame is incomplete. Error: the stream is broken (a
  // length out of range, a frame that does not decode) and is to be closed.
  std::expected<std::optional<Message>, std::string> next();

private:
  std::string buffer_;
  std::size_t start_ = 0;
};

} // namespace tovk::host::wire
