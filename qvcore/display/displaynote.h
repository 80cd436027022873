#pragma once

// A note and each of its parts drawn or hit by itself: the head, the
// accidental, tail, stem, dots, accent and ledger lines. One class draws
// whichever part its type names, previews the whole note at the pointer
// while it is placed or dragged, and commits a drag to the note.

#include <cstdint>
#include <memory>

#include "common/geom.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcore/display/displayobject.h"

namespace qv {

class IDisplayContext;
class IQVContext;
class IQVCoreContext;
class ITrack;
class Note;

class DisplayNote : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;

  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
  // Notes are moved by the display list and previewed by DragWithPitch.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // The whole note (head, stem and flag, dots, accidental, accent) at the
  // cursor's adjusted point.
  void DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) override;
  // The part of this object's type, from its position and rectangle. A
  // grace note (grace type 1) is drawn at half the line gap and head width;
  // the context gets both back however drawing ends.
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  // Moves the note to the pitch, the stave and the tick of the drop (undo
  // copies of its connectors and itself first). Nothing while playing or
  // when the drop stave has gone; the undo step is the caller's.
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;
};

// Draws the stem and flag of the note for a head at `head`: from the head's
// stem side to the end its note type gives (a quaver's up stem 3.5 line
// gaps, its down stem 4); semibreves and breves get neither.
// useTieableOrientation: the stem direction of the note's beam rather than
// the note's own. Drawn in the note's track colour, or the ink colour when it
// has no track or while the pointer tool drags it.
void DrawNoteStemAndFlag(IQVCoreContext& context, graphics::IRenderer& renderer, const std::shared_ptr<Note>& note,
                         geom::Point<int> head, bool useTieableOrientation);

// A page coordinate held within +-2^28 page units (over 5 km), far beyond
// any page yet clear of the int range, so that offsets from a document
// cannot overflow the arithmetic of drawing.
int DrawableCoordinate(std::int64_t value);
geom::Point<int> DrawablePoint(geom::Point<int> point);

// Gives the renderer the page window's world mapping, when there is a page
// window.
void SetPageWorld(IQVCoreContext& context, graphics::IRenderer& renderer);

// While it lives, the context's line gap and head width are halved
// (integer halves) when `grace` is set; both are given back when it goes,
// also when an exception passes.
class GraceSizeScope {
 public:
  GraceSizeScope(IDisplayContext& context, bool grace);
  ~GraceSizeScope();
  GraceSizeScope(const GraceSizeScope&) = delete;
  GraceSizeScope& operator=(const GraceSizeScope&) = delete;

 private:
  IDisplayContext& m_context;
  bool m_grace;
  int m_lineGap;
  int m_headWidth;
};

}  // namespace qv
