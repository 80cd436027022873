#pragma once

// A beam on the page: its bars (primary, secondary and partial), the stems
// of its notes up to the beam line, the preview while its body or an end is
// dragged, the commit of the drag and the flip on a double click. The body
// (type Beam) draws; the end handles (BeamLeft, BeamRight) are grabbed but
// draw nothing of their own.
//
// A beam that the layout spreads over two or more systems gets one body
// per system, each with the ruler of its system, and each draws the part of
// the beam over its own notes (see BeamGeometry::GetPieces). Drawing never
// changes the beam or its notes.

#include <memory>
#include <vector>

#include "qvcore/display/beamgeometry.h"
#include "qvcore/display/displayobject.h"

namespace qv {

class Beam;

class DisplayBeam : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
  // The preview comes from DragWithPitch.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The beam with its ends moved by the whole pitch steps the pointer has
  // travelled: both ends for the body, one for an end handle. Nothing off
  // the staves, for a beam of one position, or without two notes.
  void DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) override;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Flips the beam to the other side of its notes ("Flip Beam").
  void LButtonDblClk(geom::Point<int> point, DisplayObjectType type) override;
  // Opens "Move Beam" for the body, "Adjust Beam" for an end.
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

 protected:
  // The part of the beam this body draws: the piece in its own system.
  BeamPiece GetPiece(const Beam& beam) const;

  // The line of the preview; used only while dragging.
  BeamLine m_dragLine;
  bool m_dragging = false;
};

// The display objects of a beam: per system it spans on the current page,
// a body whose hit rectangle is the band around the beam line, and, with
// Modes.SelectBeamEnds, a handle at each end of the beam that lies there.
// Empty for a beam without live notes, on a stave not shown, or off the
// page.
std::vector<DisplayablePtr> BeamCreateDisplayObjects(IQVCoreContext& context, const std::shared_ptr<Beam>& beam,
                                                     graphics::OutputDeviceType device);

// Pitch steps of a vertical drag: twice the distance over the line gap,
// halves away from zero; 0 for a line gap of 0.
int BeamDragSteps(int fromY, int toY, int lineGap);

}  // namespace qv
