/*
 * Builds the held-back messages and hashes them by pitch and time alone, whatever their type or
 * channel.
 */
#include "file/pendingnoteends.h"

namespace qv {

PendingEndNote::PendingEndNote(ObjectType type, const Values& values)
    : BaseEndNote(nullptr, values.staveNumber), m_values(values), m_type(type) {}

std::uint64_t PendingEndNote::hashValue() const {
  // Pitch 60 at time 10 gives 60 + 2000 + 100 = 2160.
  return static_cast<std::uint32_t>(m_values.pitch) + static_cast<std::uint32_t>(m_values.time) * 200u + 100u;
}

}  // namespace qv
