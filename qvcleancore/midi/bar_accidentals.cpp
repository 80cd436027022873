#include "qvcleancore/midi/bar_accidentals.h"

#include <algorithm>

namespace qv {

std::vector<BarAccidentals::Entry>::iterator BarAccidentals::FindEntry(std::int32_t staveNumber, std::int32_t step) {
  return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
    return entry.staveNumber == staveNumber && entry.step == step;
  });
}

BarAccidentals::Found BarAccidentals::Find(std::int32_t staveNumber, std::int32_t step) const {
  for (const auto& entry : m_entries) {
    if (entry.staveNumber == staveNumber && entry.step == step) {
      return Found{entry.accidental, entry.bar};
    }
  }
  return Found{};
}

void BarAccidentals::Remember(std::int32_t staveNumber, std::int32_t step, std::int32_t bar,
                              std::int32_t accidental) {
  const auto it = FindEntry(staveNumber, step);
  if (it == m_entries.end()) {
    m_entries.push_back(Entry{staveNumber, step, bar, accidental});
    return;
  }
  it->bar = bar;
  it->accidental = accidental;
}

void BarAccidentals::Forget(std::int32_t staveNumber, std::int32_t step) {
  const auto it = FindEntry(staveNumber, step);
  if (it != m_entries.end()) {
    m_entries.erase(it);
  }
}

}  // namespace qv
