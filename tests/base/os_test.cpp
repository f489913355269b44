#include "base/os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Backing pages leaves what they hold as it was, over whole pages and the partial ones at
// either end; an empty span is nothing to do.
TEST(BackPages, KeepsTheContents) {
  std::vector<std::byte> block(5 * 4096 + 123);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::byte>(i * 7 + 1);
  const std::vector<std::byte> before = block;
  tovk::os::back_pages(std::span(block).subspan(77, 3 * 4096 + 5));
  tovk::os::back_pages(std::span(block).subspan(9, 10));
  tovk::os::back_pages({});
  EXPECT_EQ(block, before);
}

} // namespace
