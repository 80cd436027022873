// The page window's side of the display list: when the page is rebuilt,
// which display objects a paint shows, and which ones a selection change
// repaints.

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/notification_types.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

namespace page_window_display_detail {

// Folds two cases into one null: no context, and a context whose list is null. The methods below
// therefore test a single pointer before they touch the list.
DisplayList* ListOf(const IQVCoreContext* context) {
  return context != nullptr ? context->GetDisplayList() : nullptr;
}

}  // namespace page_window_display_detail

bool PageWindow::NeedsRelayout() const {
  const DisplayList* list = page_window_display_detail::ListOf(m_context);
  return list != nullptr && list->GetRelayout();
}

// The relayout mark is cleared after the flush, so NeedsRelayout answers false until
// SetRelayout(true) raises it again.
void PageWindow::FlushDisplayList() {
  if (DisplayList* list = page_window_display_detail::ListOf(m_context)) {
    list->flush();
    list->SetRelayout(false);
  }
}

void PageWindow::RebuildDisplayListFor(const std::shared_ptr<ISong>& song, graphics::OutputDeviceType device) {
  if (page_window_display_detail::ListOf(m_context) == nullptr) return;
  // The font is read once and copied into the callback, so one rebuild measures its texts with one
  // font even if the context's font changes meanwhile.
  const FontDescription font = m_context->GetFont();
  RebuildDisplayList(m_context, song, device,
                     [this, font](const std::string& text) { return MeasureTextWithFont(font, text); });
}

void PageWindow::ShowDisplayObjects(graphics::IRenderer& renderer, const geom::Rect<int>& pageRegion) {
  if (DisplayList* list = page_window_display_detail::ListOf(m_context)) list->ShowObjects(renderer, pageRegion);
}

void PageWindow::SetDisplayListRelayout() {
  if (DisplayList* list = page_window_display_detail::ListOf(m_context)) list->SetRelayout(true);
}

void PageWindow::OnActionForSelection(int action, const IPersistable* object) {
  if (m_selectionBoundsValid && m_selectionBounds.right > m_selectionBounds.left &&
      m_selectionBounds.bottom > m_selectionBounds.top) {
    // Comes before the list is looked up, so valid bounds are repainted whatever the action is,
    // even without a list.
    InvalidateSelectionBounds();
  }
  DisplayList* list = page_window_display_detail::ListOf(m_context);
  if (list == nullptr) return;
  const auto type = static_cast<ActionType>(action);
  if ((type == ActionType::Select || type == ActionType::Deselect) && object != nullptr) {
    const std::uint64_t id = object->GetId();
    // Matches by id, not by pointer, so several display objects standing for one music object are
    // all repainted. A display object without a music object does not match.
    list->ForEachObject([this](const DisplayablePtr& display) { InvalidateSelection(*display); },
                        [id](const DisplayablePtr& display) {
                          const std::shared_ptr<IMusicObjectBase> music = display ? display->GetMusicObject() : nullptr;
                          return music && ScoreObjectId(*music) == id;
                        });
  } else if (type == ActionType::SelectionCleared) {
    // No single object is named here, so the filter just keeps null entries away from the
    // callback, which dereferences its argument.
    list->DrawSelection([this](const DisplayablePtr& display) { InvalidateSelection(*display); },
                        [](const DisplayablePtr& display) { return display != nullptr; });
  }
}

}  // namespace qv
