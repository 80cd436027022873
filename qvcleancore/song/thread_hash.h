#pragma once

// How log lines of the song write a thread: the standard hash of its
// identifier, FNV-1a (64 bits) over the identifier's four bytes.

#include <cstdint>

namespace qv {

std::uint64_t ThreadHash(std::uint32_t threadId);
std::uint64_t CurrentThreadHash();

}  // namespace qv
