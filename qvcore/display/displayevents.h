#pragma once

// The marks of MIDI events: a plain event, channel pressure, pitch wheel
// and system exclusive.

#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayEvent : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

class DisplayChannelPressure : public DisplayEvent {
 public:
  using DisplayEvent::DisplayEvent;
};

class DisplayPitchWheel : public DisplayEvent {
 public:
  using DisplayEvent::DisplayEvent;
};

class DisplaySysEx : public DisplayEvent {
 public:
  using DisplayEvent::DisplayEvent;
};

}  // namespace qv
