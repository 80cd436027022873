/*
 * Keeps the accidentals in a hash map for quick lookup by key, and gives each new entry a rising
 * number, by which GetEntries sorts because the map itself has no order.
 */
#include "qvcleancore/midi/bar_accidentals.h"

#include <algorithm>
#include <utility>

namespace qv {

BarAccidentals::Found BarAccidentals::Find(std::int32_t staveNumber, std::int32_t step) const {
  const auto found = m_entries.find(KeyOf(staveNumber, step));
  return found == m_entries.end() ? Found{} : Found{found->second.accidental, found->second.bar};
}

void BarAccidentals::Remember(std::int32_t staveNumber, std::int32_t step, std::int32_t bar,
                              std::int32_t accidental) {
  const auto [entry, added] = m_entries.try_emplace(KeyOf(staveNumber, step));
  if (added) {
    // Only a new entry takes a number, so an update keeps its place, while one forgotten and
    // remembered again goes last.
    entry->second.order = m_nextOrder++;
  }
  entry->second.bar = bar;
  entry->second.accidental = accidental;
}

void BarAccidentals::Forget(std::int32_t staveNumber, std::int32_t step) { m_entries.erase(KeyOf(staveNumber, step)); }

std::vector<BarAccidentals::Entry> BarAccidentals::GetEntries() const {
  std::vector<std::pair<std::uint64_t, Entry>> ordered;
  ordered.reserve(m_entries.size());
  for (const auto& [key, value] : m_entries) {
    // The casts undo KeyOf, negative numbers included: a step of -1, packed as 0xFFFFFFFF, comes
    // out as -1 again.
    ordered.emplace_back(value.order, Entry{static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key),
                                            value.bar, value.accidental});
  }
  std::sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> entries;
  entries.reserve(ordered.size());
  for (const auto& [order, entry] : ordered) {
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace qv
