#pragma once

// A free text placed on the page: drawn at its stored page position with its
// field codes expanded afresh on every paint, and moved by dragging it about
// the page ("Move Text").

#include "qvcleancore/objects/text.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayText : public TypedDisplayObject<Text> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // As the base, but a fault while drawing is logged, never thrown.
  void Show(graphics::IRenderer& renderer) override;
  // The box of the expanded text, moved to the pointer, in the highlight
  // colour.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Nothing for an empty text or a text without a font; the tick is unused.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Opens the undo step "Move Text".
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the text by the pointer's travel, each coordinate at most the page
  // size (there is no lower limit); nothing while the song plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

}  // namespace qv
