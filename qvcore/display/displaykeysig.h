#pragma once

// A key signature on the page, or the key signature in force carried to the
// start of a system: its sharps or flats at the stave steps of the clef in
// force, after naturals cancelling the previous key when the display
// settings ask for them; a box on the stave under the pointer while it is
// dragged, and the move to the drop's tick and stave.

#include "qvcleancore/objects/keysig.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayKeySig : public TypedDisplayObject<KeySig> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // The accidentals with their top at the position, for the clef in force
  // at the tick (-1: the key signature's own tick).
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Where the pointer is on a stave: a box of the key's extents at the
  // pointer's x on that stave's middle line.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Opens "Move Key Signature".
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the key signature to the drop's tick and stave, also while playing
  // and also at tick 0.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

}  // namespace qv
