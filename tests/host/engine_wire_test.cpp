// The addon and the program read each other's frames exactly, in order across any split of
// the stream, and refuse a broken or foreign stream instead of acting on it.
#include "host/engine_wire.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovk::host::wire {
namespace {

std::vector<Message> every_kind() {
  return {Hello{},
          Key{7, 0x61, 38, 0x1, 'a', Rect{-10, 20, 1, 18}},
          WordBreak{3},
          SwitchedAway{},
          Caret{Rect{1, 2, 3, 4}},
          State{false, "keyboard-ru"},
          State{true, ""},
          Verdict{9, true},
          Edit{2, 1, "আমি"},
          Commit{2, ", "},
          PassKey{11},
          Enter{}};
}

TEST(EngineWire, EveryMessageComesBackAsSentThroughAnySplitOfTheStream) {
  std::string stream;
  for (const auto &m : every_kind())
    stream += encode(m);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
    FrameReader reader;
    std::vector<Message> got;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      reader.feed(std::string_view(stream).substr(at, chunk));
      while (true) {
        auto next = reader.next();
        ASSERT_TRUE(next.has_value()) << next.error();
        if (!*next)
          break;
        got.push_back(std::move(**next));
      }
    }
    EXPECT_EQ(got, every_kind()) << "chunks of " << chunk;
  }
}

TEST(EngineWire, RefusesMalformedAndForeignFrames) {
  const std::string edit = encode(Edit{1, 0, "ab"});
  const struct {
    const char *what;
    std::string frame;
  } kCases[] = {
      {"unknown type", std::string("\x01\x00\x00\x00\x63", 5)},
      {"field cut short", std::string("\x03\x00\x00\x00\x02\x01\x00", 7)},
      {"bytes left over", std::string("\x06\x00\x00\x00\x03\x01\x00\x00\x00\x00", 10)},
      {"flag neither 0 nor 1", std::string("\x06\x00\x00\x00\x11\x01\x00\x00\x00\x02", 10)},
      {"text longer than its frame",
       std::string("\x0d\x00\x00\x00", 4) + edit.substr(4, 9) + std::string("\xff\x00\x00\x00", 4)},
      {"text not UTF-8",
       encode(Edit{1, 0, "ab"}).replace(4 + 1 + 12, 2, std::string("\xc3\x28", 2))},
      {"overlong UTF-8", encode(Commit{0, "xx"}).replace(4 + 1 + 8, 2, std::string("\xc0\xaf", 2))},
      {"zero length", std::string("\x00\x00\x00\x00", 4)},
      {"past the largest frame", std::string("\x01\x00\x01\x00", 4)},
      // Not this protocol at all: an HTTP request's first bytes read as a length.
      {"foreign stream", "GET / HTTP/1.1\r\n\r\n"},
  };
  for (const auto &c : kCases) {
    FrameReader reader;
    reader.feed(c.frame);
    auto next = reader.next();
    EXPECT_FALSE(next.has_value()) << c.what;
  }
}

} // namespace
} // namespace tovk::host::wire
