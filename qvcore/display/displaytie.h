#pragma once

// Ties, slurs and tuplet brackets on the page. DisplayTie draws ties and
// slurs as a filled crescent, DisplayTriplet draws a tuplet bracket with its
// number, and DisplaySlur serves the slur codes and draws nothing (slurs name
// the tie codes, so DisplayTie shows them). Only the whole-connector object
// draws; the end parts are there to be grabbed. Dragging an end moves it,
// dragging the curve changes its height; a double click flips a tie or slur
// to the other side of its notes.

#include <optional>
#include <string>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class TieImpl;

// Curve accuracy (points per arc) is held to this range so that no setting
// gives a curve without points or one that takes forever to build.
inline constexpr int kMinCurvePoints = 2;
inline constexpr int kMaxCurvePoints = 1024;
int ClampCurveAccuracy(int setting);

class DisplayTie : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
  // The whole tie or slur (type Tie) only, in its track's colour (the
  // renderer's ink colour when it has no track). Across two systems each
  // whole-connector object draws its half.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // The preview of a drag of the part `dragType` to the cursor's adjusted
  // point: two dotted strokes, start to apex to end, in the highlight colour.
  // Nothing writes to the connector; nothing is shown off the staves or when
  // the connector cannot be placed.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  void LButtonDblClk(geom::Point<int> point, DisplayObjectType type) override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // Commits the reshaping when a drag was started and the release point
  // differs from the press point: one undo step, then the new values.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // Opens the undo step of a drag: "Edit Triplet", "Edit Slur" or "Edit
  // Tie". False when nothing may be changed (song gone, track locked).
  bool OpenDragOperation() const;
  // Flips the connector to the other side of its notes as one undo step.
  static void FlipOrientation(TieImpl& connector, const std::string& name);

 protected:
  // The segment this object draws along: both ends in one system, or this
  // object's half across two; empty when an end cannot be placed.
  struct Segment {
    geom::Rect<int> line;
    Colour colour;
    int height = 0;
    int thickness = 0;
    int points = 0;
  };
  std::optional<Segment> SegmentToDraw(graphics::IRenderer& renderer, const TieImpl& tie) const;

  // Set from StartDrag to the next FinishDrag.
  bool m_dragStarted = false;
};

class DisplayTriplet : public DisplayTie {
 public:
  using DisplayTie::DisplayTie;

  // The whole bracket (Triplet or TripletExtra) with its number (1 to 9)
  // in the gap left around `position`.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
};

class DisplaySlur : public TypedDisplayObject<Slur> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

}  // namespace qv
