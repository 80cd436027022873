/*
 * Compares the bytes both vectors have before their sizes, so a differing byte is reported ahead
 * of a length mismatch.
 */
#include "tests/support/same_bytes.h"

#include <algorithm>

namespace qv::test {

::testing::AssertionResult SameBytes(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
  const std::size_t common = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (actual[i] != expected[i]) {
      // The int conversion prints a byte as a number rather than as a character.
      return ::testing::AssertionFailure() << "first difference at offset " << i << ": " << int{actual[i]}
                                           << " instead of " << int{expected[i]} << " (sizes " << actual.size()
                                           << " and " << expected.size() << ")";
    }
  }
  // {1, 2} against {1, 2, 3} passes the loop and fails here.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qv::test
