#pragma once

// Whether the pointer a song-list entry stores can be walked at all, judged
// by the pointer's value alone. It never reads through the pointer: a
// pointer that is suspect may point anywhere, and reading through it would
// be the very fault the check guards against. The other defined checks of
// an entry (a reference that owns nothing, a key that no longer matches its
// object) are made by the walkers themselves, since each treats them
// differently.

#include <cstdint>

namespace qv {

// Why the stored object pointer cannot be walked, or null when it can: null,
// not pointer-aligned (every score object is), or outside the 48-bit user
// address space.
inline const char* UnwalkablePointerReason(const void* object) {
  const auto address = reinterpret_cast<std::uintptr_t>(object);
  if (address == 0 || address > 0xFFFFFFFFFFFFu || address % alignof(void*) != 0) {
    return "the object address itself is not an address";
  }
  return nullptr;
}

}  // namespace qv
