#pragma once

// Turns a pointer position into a new shape of a tie, slur or tuplet
// bracket: grabbing an end moves it sideways and away from or toward its
// note, grabbing the curve changes how high it bulges. One function serves
// the preview while dragging (nothing written) and the drop (the connector's
// values written), so the preview and the result always agree.

#include <memory>

#include "common/geom.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcore/display/tiegeometry.h"

namespace qv {

class IQVCoreContext;
class ITieable;
class TieImpl;

// The connector's shape after a drag, in page units; all three (0, 0) when
// the drag cannot be placed.
struct TieDragPoints {
  geom::Point<int> end;
  geom::Point<int> apex;
  geom::Point<int> start;

  bool operator==(const TieDragPoints&) const = default;
};

namespace TieDragOperations {

// The drag of `partType` (TieLeft or TripletLeft: the start end; TieRight
// or TripletRight: the end end; anything else: the curve) to `point`. With
// `preview` nothing is written; otherwise the dragged values are written
// through the connector's setters (each with its undo copy) and one change
// of the connector is published. Settings "Display.minCurvature" (5),
// "Display.maxCurvature" (100) and "Display.maxCurveOffset" (200) are read on
// every call.
TieDragPoints Tweak(IQVCoreContext* context, TieImpl& tie, graphics::OutputDeviceType device, geom::Point<int> point,
                    int partType, bool preview);

// The largest gap, in tenths of `lineGap`, that keeps an end at `base`
// inside the band of its stave in the ruler of its tick; 200 when there is
// no such ruler or band.
int MaxEndGap(IQVCoreContext* context, const TieImpl& tie, const ITieable& endObject, geom::Point<int> base,
              graphics::OutputDeviceType device, int lineGap);

}  // namespace TieDragOperations
}  // namespace qv
