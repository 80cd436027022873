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
      m_beats.push_back({timeSig->GetTick(), BeatLengthOfTimeSig(timeSig, crotchet, defaultDenominator)});
    }
  }
  m_lowestFrom.resize(m_beats.size());
  for (std::size_t i = m_beats.size(); i-- > 0;) {
    m_lowestFrom[i] = i + 1 == m_beats.size() ? m_beats[i].tick : std::min(m_beats[i].tick, m_lowestFrom[i + 1]);
  }
}

int SongMetronomeTimeline::GetBarAtTick(Tick tick) const { return m_bars.BarAt(tick); }

Tick SongMetronomeTimeline::GetBarStartTick(int bar) const { return m_bars.BarStart(bar); }

int SongMetronomeTimeline::GetBeatLengthAtTick(Tick tick) const {
  // The last time signature in list order at or before the tick, as the
  // song's lookup finds it searching from the list's end.
  const auto after = std::upper_bound(m_lowestFrom.begin(), m_lowestFrom.end(), tick);
  if (after == m_lowestFrom.begin()) {
    return m_defaultBeatLength;
  }
  return m_beats[static_cast<std::size_t>(std::prev(after) - m_lowestFrom.begin())].beatLength;
}

}  // namespace qv
