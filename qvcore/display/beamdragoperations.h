#pragma once

// The commit of a finished beam drag: the beam's end heights move by the
// pitch steps dragged, then the beam is pushed away from every note whose
// stem would be shorter than the minimum beam extension. It runs inside the
// undo operation the drag opened ("Move Beam" or "Adjust Beam"), so all of
// it undoes as one step. User-interface thread only.

#include <memory>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/values/display_object_type.h"

namespace qv {

class Beam;
class IQVCoreContext;

class BeamDragOperations {
 public:
  // steps: positive when the pointer moved down. hitPart: BeamLeft moves
  // the left end, BeamRight the right end, anything else both. Nothing
  // while playing or for a beam of one position. Heights stay within 0 to
  // 127, which also ends the pushing; on a track that refuses changes
  // nothing changes.
  static void CommitBeamDrag(IQVCoreContext& context, const std::shared_ptr<Beam>& beam,
                             graphics::OutputDeviceType device, int steps, DisplayObjectType hitPart);
};

}  // namespace qv
