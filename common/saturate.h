#pragma once

// Integer results held at the int range. Document values (offsets, drag
// distances, settings) can lie near the int limits; sums and products of
// them are worked out in 64 bits and then held, so that they never wrap.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qv {

// The value, or the int limit it passes.
constexpr int SaturateToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// a + b without wrapping.
constexpr int SaturatedAdd(int a, std::int64_t b) { return SaturateToInt(std::int64_t{a} + b); }

}  // namespace qv
