#pragma once

// Ties, slurs and triplet brackets: the whole connector, its two end
// parts and its extra part.

#include <memory>

#include "qvcleancore/connectors/slur.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayTie : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }

 protected:
  // Set while the curve or an end of it is being dragged.
  bool m_dragging = false;
};

class DisplayTriplet : public DisplayTie {
 public:
  using DisplayTie::DisplayTie;
};

class DisplaySlur : public TypedDisplayObject<Slur> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

}  // namespace qv
