#pragma once

// What the display list, the page window and the tools see of everything the
// page shows and the user can hit, select or drag: one display object per
// visible score object, or per visible part of one (a note's stem, a tie's
// left end, a stave's bar lines). All coordinates are page units.

#include <memory>

#include "common/geom.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/display_object_type.h"

namespace qv {

namespace graphics {
class IRenderer;
}
class IMusicObjectBase;
class Ruler;
struct CursorPos;

class IDisplayable {
 public:
  virtual ~IDisplayable();

  // The score object shown; empty for stave parts without one.
  virtual std::shared_ptr<IMusicObjectBase> GetMusicObject() const = 0;
  virtual DisplayObjectType GetType() const = 0;
  // The anchor: where the object is drawn and what rubber-band selection
  // tests.
  virtual geom::Point<int> GetPosition() const = 0;
  virtual geom::Rect<int> GetRect() const = 0;
  // The rectangle hit tests use; the bounds unless another was given.
  virtual geom::Rect<int> GetHitRect() const { return GetRect(); }
  virtual void SetHitRect(const geom::Rect<int>& rect) { (void)rect; }
  virtual int GetIndex() const = 0;
  // The system the object lies in; may be empty.
  virtual std::shared_ptr<Ruler> GetRuler() = 0;
  virtual std::shared_ptr<Ruler> GetRuler() const = 0;

  // Draws the object as part of a page paint.
  virtual void Show(graphics::IRenderer& renderer) = 0;
  // Drag feedback while the object is dragged; `dragType` is the type of the
  // part hit at mouse-down. The second argument is unused (callers pass 0).
  virtual void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) = 0;
  virtual void DragSelected(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) = 0;
  // A preview at the cursor for drags that follow the pitch.
  virtual void DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) {
    (void)renderer;
    (void)cursor;
    (void)dragType;
  }
  // The debug outline and type name. `categoryMask`: 1 whole objects, 2
  // extras, 4 parts; `applyFilter`: the object-extents filter is in force.
  virtual void DrawDebugInfo(graphics::IRenderer& renderer, int categoryMask, bool applyFilter) = 0;
  // The rubber-band test.
  virtual bool IsInRect(const geom::Rect<int>& rect) = 0;
  virtual void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const = 0;
  virtual void LButtonDblClk(geom::Point<int> point, DisplayObjectType type) = 0;
  // The tool is about to commit a drag of this object.
  virtual void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) = 0;
  // Commits the drag to the score object; `self` is the reference through
  // which the caller holds this object.
  virtual void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                          const std::shared_ptr<IDisplayable>& self) = 0;
};

using DisplayablePtr = std::shared_ptr<IDisplayable>;

}  // namespace qv
