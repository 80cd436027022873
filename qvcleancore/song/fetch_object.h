#pragma once

// Walks of the note lists wait on memory: each visits tens of thousands of
// objects spread over the heap, and most of a visit is the wait for the
// object's first lines. A walk asks for an object a few entries ahead of
// the one it looks at, so that the waits overlap instead of following one
// another. A fetch only asks: what a walk reads and its order stay the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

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

// Visits the entries from begin to end in their order, each one a few
// entries after its object was fetched, so that the fetch overlaps the walk
// of the nodes between. visit(const std::shared_ptr<T>&) for each entry.
template <typename Iterator, typename Visit>
void VisitFetchingAhead(Iterator begin, Iterator end, Visit visit) {
  constexpr std::size_t kAhead = 8;
  std::array<const std::remove_reference_t<decltype(begin->second)>*, kAhead> fetched{};
  std::size_t count = 0;
  for (; begin != end; ++begin) {
    const auto& entry = begin->second;
    FetchObject(entry.get());
    auto& slot = fetched[count % kAhead];
    if (count >= kAhead) {
      visit(*slot);
    }
    slot = &entry;
    ++count;
  }
  for (std::size_t i = count < kAhead ? 0 : count - kAhead; i < count; ++i) {
    visit(*fetched[i % kAhead]);
  }
}

}  // namespace qv
