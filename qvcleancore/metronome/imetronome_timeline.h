#pragma once

// The bar and beat lookups the metronome clicks by: the song's time
// signatures, its ticks per crotchet and the default time signature behind
// three questions. The metronome asks them on the player's thread, so an
// implementation must not read a song that the user-interface thread may be
// editing meanwhile (take a copy of the time signatures when playback starts).

#include "qvcleancore/objects/model_values.h"

namespace qv {

class IMetronomeTimeline {
 public:
  virtual ~IMetronomeTimeline() = default;
  // Zero-based index of the bar that holds the tick.
  virtual int GetBarAtTick(Tick tick) const = 0;
  // Where the bar starts.
  virtual Tick GetBarStartTick(int bar) const = 0;
  // Ticks per beat of the time signature at or before the tick.
  virtual int GetBeatLengthAtTick(Tick tick) const = 0;
};

}  // namespace qv
