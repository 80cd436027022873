/*
 * Hashes a thread identifier by shifting its bytes out lowest first, so the machine's byte order
 * cannot change the result.
 */
#include "qvcleancore/song/thread_hash.h"

#include "common/os.h"

namespace qv {

std::uint64_t ThreadHash(std::uint32_t threadId) {
  std::uint64_t hash = 14695981039346656037ull;
  for (int i = 0; i < 4; ++i) {
    hash ^= (threadId >> (8 * i)) & 0xFFu;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::uint64_t CurrentThreadHash() { return ThreadHash(os::CurrentThreadId()); }

}  // namespace qv
