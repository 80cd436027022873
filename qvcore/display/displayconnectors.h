#pragma once

// Beams, ties, slurs and triplet brackets: the whole connector, its two end
// parts and its extra part.

#include <memory>

#include "qvcleancore/connectors/slur.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/displaytie.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayBeam : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }

 protected:
  // Set while an end of the beam is being dragged.
  bool m_dragging = false;
};

}  // namespace qv
