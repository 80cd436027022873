#pragma once

// The marks of MIDI events that are not notes: a short label above the
// event's anchor and the event's own symbol below it, both drawn in device
// pixels so the mark keeps its size on the screen at every zoom. A plain
// event is labelled with its first data byte; channel pressure, pitch wheel
// and system exclusive with a fixed abbreviation. The user drags an event to
// another tick and stave; its pitch stays.

#include <string>

#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayEvent : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  void Show(graphics::IRenderer& renderer) override;
  // The box of the event's extents about the cursor's adjusted point; nothing
  // while the cursor is off the score.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The tick is not used.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Opens the undo step "Move <display name>"; nothing but the log line
  // "attempting to lock song" when the song has gone.
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the event to the drop's tick and stave; nothing while the player
  // plays or when the song has gone.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // The decimal first data byte; empty without data bytes or an event.
  virtual std::string GetLabel() const;

 protected:
  // The label 10 pixels above and the symbol 7 pixels below the point, in
  // the track's colour (the ink colour without a track).
  void DrawLabel(graphics::IRenderer& renderer, geom::Point<int> point, const std::string& label) const;
};

class DisplayChannelPressure : public DisplayEvent {
 public:
  using DisplayEvent::DisplayEvent;
  std::string GetLabel() const override { return "CP"; }
};

class DisplayPitchWheel : public DisplayEvent {
 public:
  using DisplayEvent::DisplayEvent;
  std::string GetLabel() const override { return "PW"; }
};

class DisplaySysEx : public DisplayEvent {
 public:
  using DisplayEvent::DisplayEvent;
  std::string GetLabel() const override { return "SX"; }
};

}  // namespace qv
