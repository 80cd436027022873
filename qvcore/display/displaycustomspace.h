#pragma once

// A custom space (a change of note spacing from a tick), shown on the screen
// only as a music-font mark under the stave, and moved to another tick by a
// drag ("Move Custom Space").

#include "qvcleancore/objects/customspace.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayCustomSpace : public TypedDisplayObject<CustomSpace> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // While the pointer is over a stave: a line down the system at the
  // pointer.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Nothing on a printer or metafile.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // To the drop tick; nothing while the song plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

}  // namespace qv
