#pragma once

// The stave's display objects of one system, told apart by type: its five
// lines (which can be dragged up or down to reorder the staves), its title
// or short title, the brace or bracket joining it to the stave above, its
// bar lines and its bar numbers. Stave objects and stave clefs draw nothing
// here; with a score object that is no stave nothing is drawn or dragged.

#include <memory>

#include "qvcleancore/song/stave.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayStave : public TypedDisplayObject<Stave> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
  // Empty when the score object is no stave.
  const std::shared_ptr<Stave>& GetStave() const { return m_object; }

  // Every part draws from its own anchor and rectangle; the position and
  // tick given are not used.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // The stave lines only: a dotted line across the page at the pointer.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Opens the "Move Stave" undo step, whatever part was grabbed.
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  // The stave lines only, and not while playing: moves the stave in the
  // song's stave order by the vertical distance dragged.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

 private:
  void DrawLines(graphics::IRenderer& renderer) const;
  void DrawTitle(graphics::IRenderer& renderer, bool shortTitle) const;
  void DrawBrace(graphics::IRenderer& renderer) const;
  void DrawBarLine(graphics::IRenderer& renderer) const;
  void DrawBarNumber(graphics::IRenderer& renderer) const;
};

}  // namespace qv
