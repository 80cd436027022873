#pragma once

// The criteria of a special selection, handed to every score object of the
// song; each object decides what the fields mean for it.

#include <memory>

#include "qvcleancore/objects/model_values.h"

namespace qv {

class IStave;
class ITrack;

struct SelectCriteria {
  // A note's tick must lie in [lowTick, highTick].
  int lowTick = 0;
  int highTick = 0;
  // A note's pitch must lie in [lowPitch, highPitch].
  int lowPitch = 0;
  int highPitch = 0;
  // Empty: any track (stave); else the note's must be this one.
  std::shared_ptr<ITrack> track;
  std::shared_ptr<IStave> stave;
  // 0: any duration.
  int duration = 0;
  // kAnyPatch: any patch.
  int patch = kAnyPatch;

  static constexpr int kAnyPatch = 0xFFFE;
};

}  // namespace qv
