#include "qvcleancore/objects/object_id.h"

#include <atomic>

namespace qv {
namespace {

// 64 bits wide, like the ids themselves, so that a large id brought in by a
// document can never make the counter wrap round onto ids in use. Atomic
// because the automatic layout may add objects from its background task.
std::atomic<std::uint64_t> g_lastObjectId{0};

}  // namespace

std::uint64_t GenerateObjectId() { return g_lastObjectId.fetch_add(1) + 1; }

std::uint64_t GetLastObjectId() { return g_lastObjectId.load(); }

void ReserveObjectId(std::uint64_t id) {
  std::uint64_t last = g_lastObjectId.load();
  while (last < id && !g_lastObjectId.compare_exchange_weak(last, id)) {
  }
}

}  // namespace qv
