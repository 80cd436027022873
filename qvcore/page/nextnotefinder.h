#pragma once

// Finds where the next (or previous) note starts for the insertion marker's
// "next note" keys.

#include <optional>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class IStave;
class ITrack;

class NextNoteFinder {
 public:
  // The nearest tick strictly after (forward) or strictly before the tick at
  // which a note on the stave starts, of the track when one is given (any
  // track otherwise). Ticks where every such note is the tied continuation of
  // an earlier note do not count. None when no note qualifies.
  static std::optional<Tick> Build(const ObjectList& notes, Tick tick, const ITrack* track, const IStave* stave,
                                   bool forward);
};

}  // namespace qv
