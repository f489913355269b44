#pragma once
#include <string>

namespace tovk {

// A random (version 4, variant 1) UUID in lowercase hyphenated form, 36 characters,
// from the system random source (os::random_bytes). Aborts when that source fails, which
// only happens on a broken system. Any thread.
std::string new_uuid_v4();

} // namespace tovk
