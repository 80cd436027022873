#pragma once

// The display objects of the current page, in drawing order: what the page
// window paints, what the tools hit-test, select through and move. It is kept
// current one score object at a time (add, refresh, clear, from the frame
// window's handling of the bus's actions); changes that shift the layout
// (objects that occupy space, staves, tracks, the ruler division) only set
// the relayout flag, and the page window rebuilds the whole page at its next
// paint.
//
// There is no index: every search scans from the front and the first match
// wins. New display objects are always appended, so the array order is the
// z-order and a refreshed object comes to the top.
//
// One list exists per run, owned by the context. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/values/pitch.h"
#include "qvcore/display/displayable.h"

#include <boost/signals2/connection.hpp>

namespace qv {

namespace graphics {
class IRenderer;
}
class IQVCoreContext;
class IWindowPeer;
class IPageSurface;
struct CursorPos;

// What the list needs of the platform, filled by start-up; an empty member
// does nothing.
struct DisplayListPlatform {
  // Shows the wait cursor until the returned object is let go.
  std::function<std::shared_ptr<void>()> waitCursor;
  // Logs the process's GUI resource counts with a scope label and a step
  // label (when the "gdihandle" debug flag asks for it).
  std::function<void(std::string_view scope, std::string_view step)> logGuiResourceCounts;
  // The frame window's editor for one score object: 0 when no editor
  // applies, 1 when it ran and changed nothing, 2 when it applied a change.
  std::function<int(IMusicObjectBase& object, DisplayObjectType part)> editObject;
};

class DisplayList {
 public:
  using Objects = std::vector<DisplayablePtr>;
  using Action = std::function<void(const DisplayablePtr&)>;
  using Predicate = std::function<bool(const DisplayablePtr&)>;
  using HitAction = std::function<void(const DisplayablePtr&, DisplayObjectType)>;

  // Subscribes to the staves and tracks signals and to the ruler division
  // properties; each only sets the relayout flag. The list starts empty with
  // the flag set. The notifier may be null (no subscriptions).
  DisplayList(IQVCoreContext* context, INotifier* notifier);
  ~DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  void SetPlatform(DisplayListPlatform platform) { m_platform = std::move(platform); }

  // True: the page layout and the whole list must be rebuilt before the next
  // paint. The list sets it; only the page window clears it.
  bool GetRelayout() const { return m_relayout; }
  void SetRelayout(bool relayout) { m_relayout = relayout; }

  // --- Contents and upkeep ---------------------------------------------

  // Builds the screen display objects of the song's object with that id,
  // appends them and invalidates their area. An id already in the list, one
  // the song does not know, or an object that is not a score object is
  // logged and changes nothing.
  void AddObjectToDisplay(std::uint64_t id);
  // Appends prepared display objects as they are: no check for duplicates,
  // no invalidation.
  void AddObjects(Objects objects);
  // Removes the display objects of this very score object and invalidates
  // their rectangles; never asks for a relayout.
  void ClearObjectFromDisplay(const std::shared_ptr<IMusicObjectBase>& object);
  // Removes the display objects of the score object with that id; an object
  // that occupies space sets the relayout flag.
  void ClearObjectFromDisplay(std::uint64_t id);
  // Rebuilds the display objects of the score object with that id and
  // invalidates the old and the new rectangles. Nothing on an empty list; an
  // id not in the list is added; a stave is left alone; during a bulk move
  // connectors are left alone; an object that occupies space sets the
  // relayout flag and invalidates the whole page instead.
  void RefreshObject(std::uint64_t id);
  // Invalidates the area of this very score object's display objects; none
  // (or an object that occupies space) asks for a relayout of the whole page.
  // A hidden object invalidates nothing.
  void ShowObjectOnDisplay(const std::shared_ptr<const IMusicObjectBase>& object);
  // Empties the list and sets the relayout flag.
  void flush();
  // Calls `action` for each display object, in list order, that `predicate`
  // accepts. The callbacks must not add or remove display objects.
  void ForEachObject(const Action& action, const Predicate& predicate) const;

  const Objects& GetObjects() const { return m_objects; }
  std::size_t size() const { return m_objects.size(); }
  bool empty() const { return m_objects.empty(); }

  // --- Drawing -----------------------------------------------------------

  // The paint path: draws the objects whose rectangle meets `area` (page
  // units; touching an edge is not meeting), then on the screen the
  // selection highlight and boxes (handing their bounds to the page window),
  // then the connector-end marks of the selection; logs the counts and times.
  void ShowObjects(graphics::IRenderer& renderer, const geom::Rect<int>& area);
  // Printing and metafiles: draws every object of a snapshot of the list,
  // then the connector-end marks of the selection.
  void ShowObjects(graphics::IRenderer& renderer);
  // Calls `draw` for each display object, in list order, whose score object
  // is in the song's selection and that `filter` accepts; the calls come
  // after the walk.
  void DrawSelection(const Action& draw, const Predicate& filter) const;

  // --- Hit testing and selection ------------------------------------------

  // The topmost (latest) display object whose anchor lies in `rect` and that
  // can be selected; `action` gets it with its type. Empty when none.
  DisplayablePtr HitTest(const geom::Rect<int>& rect, const HitAction& action);
  DisplayablePtr LButtonDown(const geom::Rect<int>& rect, geom::Point<int> point);
  DisplayablePtr LButtonDblClk(const geom::Rect<int>& rect, geom::Point<int> point);
  DisplayablePtr RButtonDown(const geom::Rect<int>& rect, geom::Point<int> point);
  DisplayablePtr RButtonDblClk(const geom::Rect<int>& rect, geom::Point<int> point);

  // Each returns the object it was given (empty: does nothing).
  // Edits the score object through the frame window; when no editor applies,
  // the display object's own double click runs.
  DisplayablePtr DoubleClickObject(const DisplayablePtr& object, geom::Point<int> point);
  // A press on a stave makes it the cursor's stave; anything else does nothing.
  DisplayablePtr ButtonDownOnObject(const DisplayablePtr& object);
  // On one of two or more selected objects posts "Edit Selected"; otherwise
  // edits the object.
  DisplayablePtr RButtonDownOnObject(const DisplayablePtr& object);
  DisplayablePtr RButtonDblClkObject(const DisplayablePtr& object);

  enum SelectMode : int { kReplace = 0, kAdd = 1, kRemove = 2 };
  // Normalises `rect` in place, then replaces the selection by (0), removes
  // from it (2) or adds to it (any other) every whole score object whose
  // anchor lies strictly inside (one unit in from each edge), on an editable
  // track; staves, parts and extras never.
  void SelectInRect(geom::Rect<int>& rect, int mode);
  // The editable display objects touching `rect`, one per score object (its
  // topmost) but every beam and triplet end: connector ends first, then by
  // hit area ascending, then nearest the centre of `rect`.
  Objects GetObjectsInRect(const geom::Rect<int>& rect) const;

  // --- Moving the selection -------------------------------------------------

  // The drop of a drag of `dragged`: moves every selected object on show by
  // the dragged one's shift in time, staff steps and page position, as one
  // undo step. A note with attachments moved into another bar asks first
  // whether to detach them; any answer but Yes changes nothing.
  void MoveSelectedObjects(const CursorPos& cursor, DeltaPitch pitchShift, const DisplayablePtr& dragged);

 private:
  // The page window's part: the area of a rectangle in page units, the stored
  // selection bounds, the whole client area.
  IPageSurface* Page() const;
  void InvalidateLogicalRect(const geom::Rect<int>& rect) const;
  void InvalidateSelectionBounds() const;
  void InvalidateAll() const;
  // Stores the selection bounds in the page window and, when they changed,
  // invalidates the old and the new boxes (2 device pixels wider).
  void HandOverSelectionBounds(graphics::IRenderer& renderer, const std::optional<geom::Rect<int>>& bounds);
  // The mark at a selected beam or triplet end (screen only).
  void DrawEndMark(graphics::IRenderer& renderer, const DisplayablePtr& object) const;
  void PumpPageMessages() const;
  void LogGuiResources(std::string_view scope, std::string_view step) const;
  void DrawHighlightAndBoxes(graphics::IRenderer& renderer, const geom::Rect<int>& area, bool drawFilterActive);
  int EditObject(const DisplayablePtr& object, DisplayObjectType part) const;
  bool HasObjectWithId(std::uint64_t id) const;

  IQVCoreContext* m_context;
  INotifier* m_notifier;
  DisplayListPlatform m_platform;
  std::vector<boost::signals2::scoped_connection> m_connections;
  bool m_relayout = true;
  Objects m_objects;
  // The selection bounds last handed to the page window.
  std::optional<geom::Rect<int>> m_selectionBounds;
};

// The score object's id (its selectable face's).
std::uint64_t ScoreObjectId(const IMusicObjectBase& object);

// Asks the context's display list to repaint a score object of a kind whose
// display objects are shown where they are (ShowObjectOnDisplay); nothing
// for the other kinds.
void ShowSongObject(IQVCoreContext* context, const std::shared_ptr<const IMusicObjectBase>& object);

// The colour to highlight an object drawn in `object` with: the highlight
// colour, moved towards white (dark objects) or black (light ones) until
// their lumas lie 96 apart; opaque.
Colour ContrastHighlight(const Colour& highlight, const Colour& object);

// The selection boxes of the highlighted rectangles of one ruler: sorted by
// left edge, merged while the next one starts no further than `gap` right of
// the box, each box grown by `pad` on every side.
std::vector<geom::Rect<int>> MergeSelectionBoxes(std::vector<geom::Rect<int>> rects, int gap, int pad);

}  // namespace qv
