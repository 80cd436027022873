#pragma once

// Walks of the note lists wait on memory: each visits tens of thousands of
// objects spread over the heap, and most of a visit is the wait for the
// object's first lines. A walk asks for an object a few entries ahead of
// the one it looks at, so that the waits overlap instead of following one
// another. A fetch only asks: what a walk reads and its order stay the same.

#include <cstdint>

#include "qvcleancore/song/list_entry_check.h"

namespace qv {

// Asks for the line of the address. GCC drops a __builtin_prefetch that
// only a branch guards once the helpers are inlined into a loop, so on
// x86-64 the instruction is written out.
inline void FetchLine(std::uintptr_t address) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 (%0)" : : "r"(address));
#else
  __builtin_prefetch(reinterpret_cast<const void*>(address));
#endif
}

// The object's first lines (its class, id, tick and links) and the words
// just before it, where an object made together with its owners' count
// keeps that count. A pointer the walks would refuse (see
// UnwalkablePointerReason) is not fetched either. The address is worked
// out as a number: a fetch reads nothing, and the lines before the object
// are no part of it.
inline void FetchObject(const void* object) {
  if (UnwalkablePointerReason(object) != nullptr) {
    return;
  }
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(object) - 16;
  for (std::uintptr_t line = 0; line < 4; ++line) {
    FetchLine(first + 64 * line);
  }
}

}  // namespace qv
