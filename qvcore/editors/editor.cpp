#include "qvcore/editors/editor.h"

#include <fmt/format.h>

#include "qvcleancore/constants.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/tools/track_refusal.h"

namespace qv::dlg {

void ReportEditRefusal(IQVCoreContext* context, const std::string& text) {
  IWindow* owner = context != nullptr ? context->GetFrameWindow() : nullptr;
  ResourceInterface().ShowMessage(owner, text, kProgramTitle, message_box::kButtonsOk, message_box::kIconWarning);
}

void RunInCurrentEditMode(IQVCoreContext* context, const std::function<void()>& edit) {
  if (context != nullptr) {
    context->SetEditMode(EditMode::Current);
  }
  try {
    edit();
  } catch (...) {
    if (context != nullptr) {
      context->SetEditMode(EditMode::Null);
    }
    throw;
  }
  if (context != nullptr) {
    context->SetEditMode(EditMode::Null);
  }
}

std::optional<EditStep> EditStep::Opened(IQVCoreContext* context, const std::shared_ptr<ISong>& song,
                                         const IPersistable& object) {
  IUndoManager* manager = context != nullptr ? context->GetUndoManager() : nullptr;
  const IUndo* undo = manager != nullptr ? manager->GetUndo() : nullptr;
  if (song == nullptr || undo == nullptr || !manager->IsUndoEnabled()) {
    return std::nullopt;
  }
  return EditStep(song, undo, undo->GetUndoCount(), object.GetProperties());
}

bool EditStep::TakeBackIfNothingChanged(const IPersistable& object) const {
  if (m_undo->GetUndoCount() != m_records || object.GetProperties() != m_object) {
    return false;
  }
  m_song->DiscardOperation();
  return true;
}

std::string LockedTrackRefusal(const IMusicObjectBase& object) {
  return TrackRefusalText(object.GetTrack().get(), HiddenTrack::Allowed);
}

}  // namespace qv::dlg
