#include "qvcleancore/values/pitch.h"

namespace qv {

// Unsigned arithmetic gives the two's-complement wrap without the undefined
// behaviour of a signed overflow.
DeltaPitch PitchDifference(std::int32_t a, std::int32_t b) {
  return static_cast<DeltaPitch>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t AddPitchDelta(std::int32_t pitch, DeltaPitch delta) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(pitch) + static_cast<std::uint32_t>(delta));
}

}  // namespace qv
