#pragma once

// The display objects of a tie, slur or tuplet bracket: the whole connector
// and its two ends, which the user can grab on their own. A connector whose
// ends lie in two systems gets a half curve in each, the first running out
// to the right edge of the printable page, the second coming in from the
// left of the next system. Building them never changes the connector, not
// even the order of ends stored the wrong way round.

#include <memory>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcore/display/displayable.h"

namespace qv {

class IMusicObjectBase;
class IQVCoreContext;
class TieImpl;

// One system: curve, start end, end end. Two systems: first-half curve with
// the earlier end, then second-half curve with the later end. Empty when an
// end is missing, the start's stave is not in the current ruler or not shown
// on the device, neither end lies on the current page, or (one system) a
// point cannot be placed. The failing x of the next system's start is logged
// and gives nothing.
std::vector<DisplayablePtr> TieCreateDisplayObjects(IQVCoreContext& context, const TieImpl& connector,
                                                    const std::shared_ptr<IMusicObjectBase>& object,
                                                    graphics::OutputDeviceType device);

// The rectangle of an end part at the point: a line gap wide on the outside
// of a tuplet bracket's end, the point alone for a tie or slur end.
geom::Rect<int> ConnectorEndRect(DisplayObjectType type, geom::Point<int> point, int lineGap);

}  // namespace qv
