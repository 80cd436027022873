#pragma once

// The one implementation of IDisplayable and the base of every display
// class. A plain DisplayObject draws nothing but can be hit and selected;
// the factory makes one for every type code without a class of its own.

#include <memory>
#include <string>

#include "qvcleancore/graphics/colour.h"
#include "qvcore/display/displayable.h"

namespace qv {

class IQVCoreContext;
class ITrack;

// The track's colour for the renderer's device, or the renderer's ink colour
// when there is no track (an object whose track has gone still draws).
Colour TrackColourOrInk(graphics::IRenderer& renderer, const std::shared_ptr<ITrack>& track);

class DisplayObject : public IDisplayable, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type, std::shared_ptr<Ruler> ruler,
                int index);
  ~DisplayObject() override;

  std::shared_ptr<IMusicObjectBase> GetMusicObject() const override { return m_musicObject; }
  DisplayObjectType GetType() const override { return m_type; }
  geom::Point<int> GetPosition() const override { return m_position; }
  geom::Rect<int> GetRect() const override { return m_rect; }
  geom::Rect<int> GetHitRect() const override;
  void SetHitRect(const geom::Rect<int>& rect) override;
  int GetIndex() const override { return m_index; }
  std::shared_ptr<Ruler> GetRuler() override { return m_ruler; }
  std::shared_ptr<Ruler> GetRuler() const override { return m_ruler; }

  // The base draws nothing; display classes show through ShowUnlessHidden.
  void Show(graphics::IRenderer& renderer) override;
  // A dotted box of the score object's extents at the cursor's snapped
  // point, in the highlight colour; nothing without a score object.
  void Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  // Forwards to Drag.
  void DragSelected(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) override;
  void DrawDebugInfo(graphics::IRenderer& renderer, int categoryMask, bool applyFilter) override;
  // Selectable, and the anchor lies in the rectangle, edges included.
  bool IsInRect(const geom::Rect<int>& rect) override;
  void Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const override;
  void LButtonDblClk(geom::Point<int> point, DisplayObjectType type) override;
  void StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) override;
  void FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                  const std::shared_ptr<IDisplayable>& self) override;

  // Not an extra, and on an editable track.
  bool IsSelectable() const;
  // For collecting the objects in a rectangle to edit: not the stave lines
  // or a stave object, not an extra except a note's parts (tail to ledger
  // lines), and on an editable track.
  bool IsSelectableForEdit() const;
  // False without a score object; true when it has no track; else whether
  // the track may be edited.
  bool IsOnEditableTrack() const;

 protected:
  // What every drawing display class does in Show: nothing when the score
  // object is hidden, else Draw at the anchor with no tick (-1).
  void ShowUnlessHidden(graphics::IRenderer& renderer);
  // The colour of the score object's track for the renderer's device; the
  // renderer's ink colour when there is no score object or it has no track
  // (an object whose track has gone still draws).
  Colour TrackColourOrInk(graphics::IRenderer& renderer) const;
  // Opens the undo step of a drag, named "<verb> <display name>", on the
  // score object's song. When the song has gone: the log line "attempting to
  // lock song" and no step.
  void OpenUndoStep(const std::string& verb) const;
  // Drag feedback over the page window (page units): a dotted line or box on
  // its peer, the renderer given the page's mapping first. Nothing without a
  // context or a page window.
  void DrawFeedbackLine(graphics::IRenderer& renderer, const geom::Point<int>& from, const geom::Point<int>& to,
                        const Colour& colour);
  void DrawFeedbackRect(graphics::IRenderer& renderer, const geom::Rect<int>& rect, const Colour& colour);

  IQVCoreContext* m_context;
  geom::Point<int> m_position;
  geom::Rect<int> m_rect;
  std::shared_ptr<geom::Rect<int>> m_hitRect;
  std::shared_ptr<IMusicObjectBase> m_musicObject;
  DisplayObjectType m_type;
  std::shared_ptr<Ruler> m_ruler;
  int m_index;
};

}  // namespace qv
