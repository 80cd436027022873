// What the display list asks of the page window and of the platform.

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/pagesurface.h"

namespace qv {

namespace displaylist_page_detail {

// Grows the rectangle on all four sides: (10, 10, 20, 20) by 2 becomes (8, 8, 22, 22).
geom::Rect<int> Widened(const geom::Rect<int>& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace displaylist_page_detail

using namespace displaylist_page_detail;

IPageSurface* DisplayList::Page() const { return PageSurfaceOf(m_context); }

// Without a page or its window peer the request is dropped silently, so it can be made before a
// window exists.
void DisplayList::InvalidateLogicalRect(const geom::Rect<int>& rect) const {
  if (IPageSurface* page = Page(); page != nullptr && page->GetSurfacePeer() != nullptr) {
    page->InvalidateLogicalRect(rect);
  }
}

void DisplayList::InvalidateSelectionBounds() const {
  if (IPageSurface* page = Page(); page != nullptr && page->GetSurfacePeer() != nullptr) {
    page->InvalidateSelectionBounds();
  }
}

void DisplayList::InvalidateAll() const {
  if (IPageSurface* page = Page(); page != nullptr && page->GetSurfacePeer() != nullptr) {
    page->GetSurfacePeer()->Invalidate({});
  }
}

// Repaints both the old and the new area, so the previous outline is erased as the next one
// appears.
void DisplayList::HandOverSelectionBounds(graphics::IRenderer& renderer, const std::optional<geom::Rect<int>>& bounds) {
  IPageSurface* page = Page();
  if (page == nullptr) return;
  const std::optional<geom::Rect<int>> previous = m_selectionBounds;
  // The page window keeps the bounds; the list keeps the ones it handed over
  // last, so that the old area can be repainted when they change.
  m_selectionBounds = bounds;
  // A false result ends the call without repainting; the list's own copy is already updated by
  // then.
  if (!page->SetSelectionBounds(bounds.value_or(geom::Rect<int>{}), bounds.has_value())) return;
  IWindowPeer* peer = page->GetSurfacePeer();
  if (peer == nullptr) return;
  for (const std::optional<geom::Rect<int>>& area : {previous, bounds}) {
    // Skipped only if both width and height are zero; a flat or upright line still has an area to
    // repaint once widened.
    if (!area || (area->left == area->right && area->top == area->bottom)) continue;
    // Widened after the conversion, so the margin is 2 device units at any zoom.
    peer->Invalidate(Widened(renderer.LogicalToDeviceRect(*area), 2));
  }
}

void DisplayList::PumpPageMessages() const {
  if (IPageSurface* page = Page(); page != nullptr && page->GetSurfacePeer() != nullptr) {
    page->GetSurfacePeer()->PumpMessages();
  }
}

// Does nothing unless the platform supplied the callback.
void DisplayList::LogGuiResources(std::string_view scope, std::string_view step) const {
  if (m_platform.logGuiResourceCounts) m_platform.logGuiResourceCounts(scope, step);
}

// Returns 0 when there is no music object or the platform has no editor; otherwise the platform's
// result is passed on unchanged.
int DisplayList::EditObject(const DisplayablePtr& object, DisplayObjectType part) const {
  const std::shared_ptr<IMusicObjectBase> music = object ? object->GetMusicObject() : nullptr;
  if (!music || !m_platform.editObject) return 0;
  return m_platform.editObject(*music, part);
}

}  // namespace qv
