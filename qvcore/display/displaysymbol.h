#pragma once

// A named symbol of the symbol table placed on a stave: its characters drawn
// in the definition's own font, size and offset. It is dragged like a note
// (the dragger shows it at the pitch under the pointer) and its drop moves it
// in tick, pitch and stave ("Move Guitar Chord", the step name that symbol
// moves have always carried).

#include "qvcleancore/objects/symbol.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplaySymbol : public TypedDisplayObject<Symbol> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // As the base, but a fault while drawing is logged, never thrown.
  void Show(graphics::IRenderer& renderer) override;
  // Nothing: the drag's feedback is DragWithPitch.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The symbol where it would land, drawn by the dragger.
  void DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) override;
  // Nothing when the name has no definition (the extents report that); text
  // that is not well-formed is drawn with U+FFFD in place of the bad part.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // The tick first; then, when the drop stave has a clef at the tick, the
  // display pitch under the pointer and the stave. Nothing while the song
  // plays.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

}  // namespace qv
