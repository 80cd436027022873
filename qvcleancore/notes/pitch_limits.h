#pragma once

// The lowest and the highest pitch (inclusive) that the note builder
// accepts. Process-wide: the file readers set them from the settings at the
// start of every load and they keep those values afterwards; before any load
// they are 1 and 180. Atomic because a recording may read them on the MIDI
// input thread while the user-interface thread loads a file.

#include <atomic>
#include <cstdint>

namespace qv {

extern std::atomic<std::int32_t> LowestPitchLimit;
extern std::atomic<std::int32_t> HighestPitchLimit;

// Whether the pitch lies within both limits.
bool IsWithinPitchLimits(std::int32_t pitch);

}  // namespace qv
