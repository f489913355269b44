#include "support/hmac.h"

#include <string>

#include <gtest/gtest.h>

namespace tovk {
namespace {

std::string hex(const Sha256Digest &digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : digest) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

TEST(Sha256, MatchesTheStandardsVectorsAcrossBlockEdges) {
  const struct {
    std::string data;
    std::string digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(hex(sha256(c.data)), c.digest) << c.data.size();
}

TEST(HmacSha256, MatchesRfc4231) {
  const struct {
    std::string key;
    std::string message;
    std::string mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      // A key longer than a block is hashed first.
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(hmac_sha256_hex(c.key, c.message), c.mac) << c.key.size();
}

} // namespace
} // namespace tovk
