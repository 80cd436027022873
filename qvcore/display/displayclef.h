#pragma once

// A clef on the page: the clef glyph of its type (scaled by the clef's own
// size when it is the clef object itself rather than a clef carried to the
// start of a system), a box while it is dragged, and the move to the drop's
// tick and stave. Made also for the region codes; with a score object that
// is no clef, drawing logs and draws nothing and a drop changes nothing.

#include "qvcore/display/displayobject.h"

namespace qv {

class DisplayClef : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  // Unless the clef is hidden, the glyph with its top stave line at the
  // anchor.
  void Show(graphics::IRenderer& renderer) override;
  // A box of the clef's extents at the pointer, where the pointer is on a
  // stave.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Opens "Move Clef".
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the clef to the drop's tick and stave; never the song's first
  // clef (tick 0), and nothing while playing.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // The symbol of the clef type; 0 for a value that is no clef type.
  static int GlyphOfClefType(int clefType);

 private:
  void DrawClef(graphics::IRenderer& renderer);
};

}  // namespace qv
