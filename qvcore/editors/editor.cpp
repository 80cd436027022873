/*
 * Helpers for the editors: one shows a refusal, one brackets an edit with the context's edit mode,
 * and one words the refusal for a locked track.
 */
#include "qvcore/editors/editor.h"

#include <fmt/format.h>

#include "qvcleancore/constants.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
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
    // Null is set whatever mode was active before the call, so calls must not be nested.
    context->SetEditMode(EditMode::Null);
  }
}

std::string LockedTrackRefusal(const IMusicObjectBase& object) {
  // The track is only borrowed for this call.
  return TrackRefusalText(object.GetTrack().get(), HiddenTrack::Allowed);
}

}  // namespace qv::dlg
