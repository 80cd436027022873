// What the display list asks of the page window and of the platform.

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"

namespace qv {

namespace displaylist_page_detail {

geom::Rect<int> Widened(const geom::Rect<int>& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace displaylist_page_detail

using namespace displaylist_page_detail;

PageWindow* DisplayList::Page() const { return m_context != nullptr ? m_context->GetPageWindow() : nullptr; }

void DisplayList::InvalidateLogicalRect(const geom::Rect<int>& rect) const {
  if (PageWindow* page = Page(); page != nullptr && page->GetPeer() != nullptr) page->InvalidateLogicalRect(rect);
}

void DisplayList::InvalidateSelectionBounds() const {
  if (PageWindow* page = Page(); page != nullptr && page->GetPeer() != nullptr) page->InvalidateSelectionBounds();
}

void DisplayList::InvalidateAll() const {
  if (PageWindow* page = Page(); page != nullptr && page->GetPeer() != nullptr) page->GetPeer()->Invalidate({});
}

void DisplayList::HandOverSelectionBounds(graphics::IRenderer& renderer, const std::optional<geom::Rect<int>>& bounds) {
  PageWindow* page = Page();
  if (page == nullptr) return;
  const std::optional<geom::Rect<int>> previous = m_selectionBounds;
  // The page window keeps the bounds; the list keeps the ones it handed over
  // last, so that the old area can be repainted when they change.
  m_selectionBounds = bounds;
  if (!page->SetSelectionBounds(bounds.value_or(geom::Rect<int>{}), bounds.has_value())) return;
  IWindowPeer* peer = page->GetPeer();
  if (peer == nullptr) return;
  for (const std::optional<geom::Rect<int>>& area : {previous, bounds}) {
    if (!area || (area->left == area->right && area->top == area->bottom)) continue;
    peer->Invalidate(Widened(renderer.LogicalToDeviceRect(*area), 2));
  }
}

void DisplayList::DrawEndMark(graphics::IRenderer& renderer, const DisplayablePtr& object) const {
  if (object) DrawConnectorEndMark(renderer, *object);
}

void DisplayList::PumpPageMessages() const {
  if (PageWindow* page = Page(); page != nullptr && page->GetPeer() != nullptr) page->GetPeer()->PumpMessages();
}

DisplayablePtr DisplayList::ButtonDownOnObject(const DisplayablePtr& object) {
  if (!object) return object;
  const auto stave = std::dynamic_pointer_cast<Stave>(object->GetMusicObject());
  IStateFactory* states = m_context != nullptr ? m_context->GetStateFactory() : nullptr;
  if (!stave || states == nullptr) return object;
  // The stave becomes the cursor's stave; the tick and pitch stay.
  PositionState& state = states->GetState();
  const ScorePos& cursor = state.m_cursor;
  state.SetCursor(ScorePos(cursor.GetTick(), cursor.GetRuler(), stave, cursor.GetPitch()));
  return object;
}

void DisplayList::LogGuiResources(std::string_view scope, std::string_view step) const {
  if (m_platform.logGuiResourceCounts) m_platform.logGuiResourceCounts(scope, step);
}

int DisplayList::EditObject(const DisplayablePtr& object, DisplayObjectType part) const {
  const std::shared_ptr<IMusicObjectBase> music = object ? object->GetMusicObject() : nullptr;
  if (!music || !m_platform.editObject) return 0;
  return m_platform.editObject(*music, part);
}

}  // namespace qv
