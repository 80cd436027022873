#pragma once

// The metronome's bar and beat lookups over a copy of a song's time
// signatures taken when playback starts, so the player's thread never reads
// the song the user-interface thread may be editing. Each question is
// answered in O(log n) of the time signatures, exactly as the song's own
// bar and beat lookups answer it over the list the copy was taken from.

#include <vector>

#include "qvcleancore/metronome/imetronome_timeline.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class SongMetronomeTimeline final : public IMetronomeTimeline {
 public:
  // The default meter stands where no time signature is in force.
  SongMetronomeTimeline(const ObjectList& globals, int crotchet, int defaultNumerator, int defaultDenominator);

  int GetBarAtTick(Tick tick) const override;
  Tick GetBarStartTick(int bar) const override;
  int GetBeatLengthAtTick(Tick tick) const override;

 private:
  struct BeatChange {
    Tick tick = 0;
    int beatLength = 0;
  };

  BarLookup m_bars;
  // The changes at tick 0 or later, in list order, which is tick order.
  std::vector<BeatChange> m_fromZero;
  // Those below tick 0 in list order (their keys wrap round to the list's
  // end), with the smallest tick of each and all after it: never
  // decreasing, so the last one at or before a tick is found by binary
  // search.
  std::vector<BeatChange> m_belowZero;
  std::vector<Tick> m_lowestFrom;
  int m_defaultBeatLength;
};

}  // namespace qv
