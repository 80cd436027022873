#pragma once

// A note and each of its parts drawn or hit by itself: the head, the
// accidental, tail, stem, dots, accent and ledger lines.

#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayNote : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

}  // namespace qv
