#pragma once

// A tempo mark on the page: the tempo symbol (a crotchet) one line gap left
// of its anchor and its tempo as "= 120" right of it, both at the size of
// text, so that the mark fits between a stave and the stave's name above
// it; a box hanging from the ruler's top while it is dragged, and the move
// to the drop's tick, pitch and stave.

#include <string>

#include "qvcleancore/objects/tempo.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayTempo : public TypedDisplayObject<Tempo> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // The text right of the symbol.
  static std::string Label(int tempo);
  // Where the mark of the tempo drawn at the position may ink: the symbol
  // (its note's stem reaches two gaps above the position) and the label,
  // joined with the mark's extents. Repainting less leaves the top of the
  // old stem on the page when the mark moves.
  static geom::Rect<int> InkArea(geom::Point<int> position, int lineGap, const geom::Rect<int>& extents, int tempo);
  // Where the label of the mark anchored at x ends, near enough for
  // keeping marks apart (the ink area is wider, to be safe).
  static int LabelEnd(int x, int lineGap, int tempo);
  // How far below the mark's anchor the label's baseline stands: the
  // lowest ink of the mark (its digits have no descent).
  static int LabelDrop(int lineGap);
  // Where the mark anchored at x begins: the crotchet's left side.
  static int MarkStart(int x, int lineGap) { return x - lineGap; }
  // Where a system holds the pointer's tick: the mark's extents, a gap
  // narrower each side, hanging from the system's top at the pointer's x.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Opens "Move Tempo".
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Moves the mark to the drop's tick, the pitch given and the drop's stave;
  // nothing while playing.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

}  // namespace qv
