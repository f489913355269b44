#pragma once
// SHA-256 and HMAC-SHA-256 (FIPS 180-4, RFC 2104), for a peer to prove that it holds a
// shared key without sending it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovk {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Pure; any thread.
Sha256Digest sha256(std::string_view data);
Sha256Digest hmac_sha256(std::string_view key, std::string_view message);
// The HMAC as 64 lowercase hexadecimal digits.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);

} // namespace tovk
