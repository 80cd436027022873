#pragma once

// Object ids: one process-wide counter hands out 1, 2, 3, ... and never goes
// back, so ids are unique in a run of the program and 0 always means "no id
// yet".
//
// An object can also arrive with an id of its own (read from a document,
// pasted, merged). Whoever files such an object calls ReserveObjectId, so
// that the counter stays above every id in use and a later id cannot collide
// with it.

#include <cstdint>

namespace qv {

// Adds 1 to the counter and returns the new value.
std::uint64_t GenerateObjectId();

// The last id given out (or reserved); 0 before the first.
std::uint64_t GetLastObjectId();

// Raises the counter to id when it is below it, so that the next
// GenerateObjectId answers more than id. 0 changes nothing.
void ReserveObjectId(std::uint64_t id);

}  // namespace qv
