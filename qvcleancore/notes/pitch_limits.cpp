/*
 * Keeps the accepted pitch range in two atomics and tests pitches against it with two independent
 * relaxed loads.
 */
#include "qvcleancore/notes/pitch_limits.h"

namespace qv {

std::atomic<std::int32_t> LowestPitchLimit{1};
std::atomic<std::int32_t> HighestPitchLimit{180};

bool IsWithinPitchLimits(std::int32_t pitch) {
  return pitch >= LowestPitchLimit.load(std::memory_order_relaxed) &&
         pitch <= HighestPitchLimit.load(std::memory_order_relaxed);
}

}  // namespace qv
