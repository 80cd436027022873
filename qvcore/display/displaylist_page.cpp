// What the display list asks of the page window and of the platform.

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcore/display/displaylist.h"

namespace qv {

// The page window is not reachable from the context yet: until it is, the
// list keeps its contents current and the paint after a change redraws all.
void DisplayList::InvalidateLogicalRect(const geom::Rect<int>& rect) const { (void)rect; }
void DisplayList::InvalidateSelectionBounds() const {}
void DisplayList::InvalidateAll() const {}
void DisplayList::HandOverSelectionBounds(graphics::IRenderer& renderer,
                                          const std::optional<geom::Rect<int>>& bounds) const {
  (void)renderer;
  (void)bounds;
}
void DisplayList::DrawEndMark(graphics::IRenderer& renderer, const DisplayablePtr& object) const {
  (void)renderer;
  (void)object;
}
void DisplayList::PumpPageMessages() const {}

// The editor state is not reachable from the context yet; a press on a
// stave changes nothing until it is.
DisplayablePtr DisplayList::ButtonDownOnObject(const DisplayablePtr& object) { return object; }

void DisplayList::LogGuiResources(std::string_view scope, std::string_view step) const {
  if (m_platform.logGuiResourceCounts) m_platform.logGuiResourceCounts(scope, step);
}

int DisplayList::EditObject(const DisplayablePtr& object, DisplayObjectType part) const {
  const std::shared_ptr<IMusicObjectBase> music = object ? object->GetMusicObject() : nullptr;
  if (!music || !m_platform.editObject) return 0;
  return m_platform.editObject(*music, part);
}

}  // namespace qv
