#pragma once

// The marks of bar-line objects, each with its extra part: end of song,
// repeat end, repeat start and double bar.

#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayEndOfSong : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

class DisplayRepeatEnd : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

class DisplayRepeatStart : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

class DisplayDoubleBar : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

}  // namespace qv
