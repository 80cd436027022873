#include "qvcleancore/metronome/song_metronome_timeline.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "qvcleancore/objects/timesig.h"

namespace qv {

SongMetronomeTimeline::SongMetronomeTimeline(const ObjectList& globals, int crotchet, int defaultNumerator,
                                             int defaultDenominator)
    : m_bars(crotchet, defaultNumerator, defaultDenominator),
      m_defaultBeatLength(BeatLengthOfTimeSig(nullptr, crotchet, defaultDenominator)) {
  m_bars.Reset(globals);
  for (const auto& entry : globals) {
    const IPersistable* object = entry.second.get();
    if (object == nullptr || object->GetClassId() != TimeSig::kClassId) {
      continue;
    }
    const auto* timeSig = dynamic_cast<const TimeSig*>(object);
    if (timeSig != nullptr) {
      const BeatChange change{timeSig->GetTick(), BeatLengthOfTimeSig(timeSig, crotchet, defaultDenominator)};
      (change.tick >= 0 ? m_fromZero : m_belowZero).push_back(change);
    }
  }
  m_lowestFrom.resize(m_belowZero.size());
  for (std::size_t i = m_belowZero.size(); i-- > 0;) {
    const Tick tick = m_belowZero[i].tick;
    m_lowestFrom[i] = i + 1 == m_belowZero.size() ? tick : std::min(tick, m_lowestFrom[i + 1]);
  }
}

int SongMetronomeTimeline::GetBarAtTick(Tick tick) const { return m_bars.BarAt(tick); }

Tick SongMetronomeTimeline::GetBarStartTick(int bar) const { return m_bars.BarStart(bar); }

int SongMetronomeTimeline::GetBeatLengthAtTick(Tick tick) const {
  // The last time signature in list order at or before the tick, as the
  // song's lookup finds it searching back from the tick's place in the
  // list: from tick 0 on, only those at tick 0 or later are before that
  // place.
  if (tick >= 0) {
    const auto after = std::upper_bound(m_fromZero.begin(), m_fromZero.end(), tick,
                                        [](Tick t, const BeatChange& change) { return t < change.tick; });
    return after == m_fromZero.begin() ? m_defaultBeatLength : std::prev(after)->beatLength;
  }
  const auto after = std::upper_bound(m_lowestFrom.begin(), m_lowestFrom.end(), tick);
  if (after == m_lowestFrom.begin()) {
    return m_defaultBeatLength;
  }
  return m_belowZero[static_cast<std::size_t>(std::prev(after) - m_lowestFrom.begin())].beatLength;
}

}  // namespace qv
