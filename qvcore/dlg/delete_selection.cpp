/*
 * Deletes the selected objects and then does either a full relayout with a repaint or a removal of
 * single display objects, depending on whether a deleted object occupies space.
 */
#include "qvcore/dlg/delete_selection.h"

#include <algorithm>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

void RefreshSelectionDisplay(SelectionUtils::Entries selection, IQVCoreContext& context,
                             const SelectionUtils::EntryCallback& callback) {
  // Decided before the deletion, while the selection is still whole; an entry that is no music
  // object does not count.
  const bool layoutChanges = std::any_of(selection.begin(), selection.end(), [](const SelectionUtils::Entry& entry) {
    const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get());
    return music != nullptr && music->OccupiesSpace();
  });
  SelectionUtils::Entries deleted;
  SelectionUtils::DeleteSelected(deleted, selection, callback);
  DisplayList* list = context.GetDisplayList();
  if (layoutChanges) {
    if (list != nullptr) {
      list->SetRelayout(true);
    }
    if (PageWindow* page = context.GetPageWindow(); page != nullptr && page->GetPeer() != nullptr) {
      page->GetPeer()->Invalidate({});
    }
    // The relayout covers the whole page, so the removal of single objects below is not needed.
    return;
  }
  if (list == nullptr) {
    return;
  }
  for (const SelectionUtils::Entry& entry : deleted) {
    if (const auto* music = dynamic_cast<const IMusicObjectBase*>(entry.get())) {
      list->ClearObjectFromDisplay(ScoreObjectId(*music));
    }
  }
}

}  // namespace qv
