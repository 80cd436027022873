#pragma once

// Byte-for-byte comparison of two documents (or any bytes) for assertions:
// on a difference the message names the offset and the bytes of the first
// one, and the sizes, instead of printing both vectors whole.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace qv::test {

::testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected);

}  // namespace qv::test
