#include "host/engine_wire.h"

#include <type_traits>

namespace tovk::host::wire {

namespace {

enum Type : std::uint8_t {
  kHello = 1,
  kKey = 2,
  kWordBreak = 3,
  kSwitchedAway = 4,
  kCaret = 5,
  kState = 16,
  kVerdict = 17,
  kEdit = 18,
  kCommit = 19,
  kPassKey = 20,
  kEnter = 21,
};

void put32(std::string &out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_rect(std::string &out, const Rect &r) {
  put32(out, static_cast<std::uint32_t>(r.x));
  put32(out, static_cast<std::uint32_t>(r.y));
  put32(out, static_cast<std::uint32_t>(r.width));
  put32(out, static_cast<std::uint32_t>(r.height));
}

void put_text(std::string &out, std::string_view text) {
  put32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xe0) == 0xc0) {
      n = 1;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      n = 2;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size())
      return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80)
        return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}

// Reads fields off a body; any read past its end leaves it failed.
class Cursor {
public:
  explicit Cursor(std::string_view body) : body_(body) {}
  std::uint32_t u32() {
    if (body_.size() - pos_ < 4 || failed_) {
      failed_ = true;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(body_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  bool flag() {
    if (body_.size() - pos_ < 1 || failed_) {
      failed_ = true;
      return false;
    }
    const auto b = static_cast<unsigned char>(body_[pos_++]);
    if (b > 1)
      failed_ = true;
    return b == 1;
  }
  Rect rect() { return Rect{i32(), i32(), i32(), i32()}; }
  std::string text() {
    const std::uint32_t n = u32();
    if (failed_ || body_.size() - pos_ < n) {
      failed_ = true;
      return {};
    }
    std::string s(body_.substr(pos_, n));
    pos_ += n;
    if (!valid_utf8(s))
      failed_ = true;
    return s;
  }
  // Every field read and nothing left over.
  bool whole() const { return !failed_ && pos_ == body_.size(); }

private:
  std::string_view body_;
  std::size_t pos_ = 1; // past the type
  bool failed_ = false;
};

} // namespace

std::string encode(const Message &message) {
  std::string body;
  std::visit(
      [&body](const auto &m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Hello>) {
          body.push_back(static_cast<char>(kHello));
          put32(body, m.version);
        } else if constexpr (std::is_same_v<M, Key>) {
          body.push_back(static_cast<char>(kKey));
          put32(body, m.token);
          put32(body, m.sym);
          put32(body, m.code);
          put32(body, m.states);
          put32(body, m.unicode);
          put_rect(body, m.caret);
        } else if constexpr (std::is_same_v<M, WordBreak>) {
          body.push_back(static_cast<char>(kWordBreak));
          put32(body, m.breaks);
        } else if constexpr (std::is_same_v<M, SwitchedAway>) {
          body.push_back(static_cast<char>(kSwitchedAway));
        } else if constexpr (std::is_same_v<M, Caret>) {
          body.push_back(static_cast<char>(kCaret));
          put_rect(body, m.caret);
        } else if constexpr (std::is_same_v<M, State>) {
          body.push_back(static_cast<char>(kState));
          body.push_back(m.on ? 1 : 0);
          put_text(body, m.give_back);
        } else if constexpr (std::is_same_v<M, Verdict>) {
          body.push_back(static_cast<char>(kVerdict));
          put32(body, m.token);
          body.push_back(m.swallow ? 1 : 0);
        } else if constexpr (std::is_same_v<M, Edit>) {
          body.push_back(static_cast<char>(kEdit));
          put32(body, m.breaks);
          put32(body, m.erase);
          put_text(body, m.text);
        } else if constexpr (std::is_same_v<M, Commit>) {
          body.push_back(static_cast<char>(kCommit));
          put32(body, m.breaks);
          put_text(body, m.tail);
        } else if constexpr (std::is_same_v<M, PassKey>) {
          body.push_back(static_cast<char>(kPassKey));
          put32(body, m.token);
        } else if constexpr (std::is_same_v<M, Enter>) {
          body.push_back(static_cast<char>(kEnter));
        }
      },
      message);
  std::string frame;
  put32(frame, static_cast<std::uint32_t>(body.size()));
  return frame + body;
}

std::expected<Message, std::string> decode(std::string_view body) {
  if (body.empty())
    return std::unexpected("an empty message");
  Cursor in(body);
  Message out;
  switch (static_cast<unsigned char>(body[0])) {
  case kHello:
    out = Hello{in.u32()};
    break;
  case kKey: {
    Key k;
    k.token = in.u32();
    k.sym = in.u32();
    k.code = in.u32();
    k.states = in.u32();
    k.unicode = in.u32();
    k.caret = in.rect();
    out = k;
    break;
  }
  case kWordBreak:
    out = WordBreak{in.u32()};
    break;
  case kSwitchedAway:
    out = SwitchedAway{};
    break;
  case kCaret:
    out = Caret{in.rect()};
    break;
  case kState: {
    State s;
    s.on = in.flag();
    s.give_back = in.text();
    out = s;
    break;
  }
  case kVerdict: {
    Verdict v;
    v.token = in.u32();
    v.swallow = in.flag();
    out = v;
    break;
  }
  case kEdit: {
    Edit e;
    e.breaks = in.u32();
    e.erase = in.u32();
    e.text = in.text();
    out = e;
    break;
  }
  case kCommit: {
    Commit c;
    c.breaks = in.u32();
    c.tail = in.text();
    out = c;
    break;
  }
  case kPassKey:
    out = PassKey{in.u32()};
    break;
  case kEnter:
    out = Enter{};
    break;
  default:
    return std::unexpected("an unknown message type " +
                           std::to_string(static_cast<unsigned char>(body[0])));
  }
  if (!in.whole())
    return std::unexpected("a malformed message of type " +
                           std::to_string(static_cast<unsigned char>(body[0])));
  return out;
}

std::expected<std::optional<Message>, std::string> FrameReader::next() {
  const std::string_view left = std::string_view(buffer_).substr(start_);
  if (left.size() < 4)
    return std::nullopt;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(left[i])) << (8 * i);
  if (length == 0 || length > kMaxFrame)
    return std::unexpected("a frame of " + std::to_string(length) + " bytes");
  if (left.size() - 4 < length)
    return std::nullopt;
  auto message = decode(left.substr(4, length));
  if (!message)
    return std::unexpected(message.error());
  start_ += 4 + length;
  // Keep the buffer from growing while a peer streams.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 4096) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return std::optional<Message>(std::move(*message));
}

} // namespace tovk::host::wire
