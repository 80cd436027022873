#pragma once

#include <cstdint>

namespace qv {

// A difference of display pitches in staff steps, as a drag measures it.
using DeltaPitch = std::int32_t;

// a - b. Plain 32-bit arithmetic: a difference beyond the 32-bit range
// wraps round instead of overflowing.
DeltaPitch PitchDifference(std::int32_t a, std::int32_t b);

// pitch + delta, wrapping round like PitchDifference.
std::int32_t AddPitchDelta(std::int32_t pitch, DeltaPitch delta);

}  // namespace qv
