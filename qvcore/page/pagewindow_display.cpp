// The page window's side of the display list: when the page is rebuilt,
// which display objects a paint shows, and which ones a selection change
// repaints.

#include "qvcleancore/notify/notification_types.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

bool PageWindow::NeedsRelayout() const { return true; }

void PageWindow::FlushDisplayList() {}

void PageWindow::RebuildDisplayListFor(const std::shared_ptr<ISong>& /*song*/, graphics::OutputDeviceType /*device*/) {}

void PageWindow::ShowDisplayObjects(graphics::IRenderer& /*renderer*/, const geom::Rect<int>& /*pageRegion*/) {}

void PageWindow::SetDisplayListRelayout() {}

void PageWindow::OnActionForSelection(int /*action*/, const IPersistable* /*object*/) {
  if (m_selectionBoundsValid && m_selectionBounds.right > m_selectionBounds.left &&
      m_selectionBounds.bottom > m_selectionBounds.top) {
    InvalidateSelectionBounds();
  }
}

}  // namespace qv
