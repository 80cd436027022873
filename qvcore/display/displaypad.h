#pragma once

// A pad (extra horizontal room at a tick), shown on the screen only: a start
// mark (type Pad) and an end mark (type PadEnd). Dragging the start mark
// moves the pad ("Move Pad"); dragging the end mark stretches it ("Stretch
// Pad") by whole half line gaps.

#include "qvcleancore/objects/pad.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayPad : public TypedDisplayObject<Pad> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // While the pointer is over a stave: moving, a box of the pad's room at
  // the pointer's tick; stretching (the end mark), a box from the pad's tick
  // to the pointer.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The start or end mark; nothing on a printer or metafile.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // `dragType` is the type of the mark taken at mouse-down.
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // The start mark moves the pad to the drop tick; the end mark adds the
  // pointer's travel in half line gaps (truncated) to the pad's space.
  // Nothing while the song plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

}  // namespace qv
