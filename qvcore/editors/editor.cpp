#include "qvcore/editors/editor.h"

#include <fmt/format.h>

#include "qvcleancore/constants.h"
#include "qvcleancore/resources/resourceinterface.h"

namespace qv::dlg {

namespace editor_base {
constexpr int kButtonsOk = 0;
constexpr int kIconWarning = 2;
}  // namespace editor_base

void ReportEditRefusal(IQVCoreContext* context, const std::string& text) {
  IWindow* owner = context != nullptr ? context->GetFrameWindow() : nullptr;
  ResourceInterface().ShowMessage(owner, text, kProgramTitle, editor_base::kButtonsOk, editor_base::kIconWarning);
}

std::string LockedTrackRefusal(const IMusicObjectBase& object) {
  const std::shared_ptr<ITrack> track = object.GetTrack();
  if (track == nullptr || track->IsEditable()) {
    return {};
  }
  return fmt::format("The track \"{}\" is locked: unlock it to edit what it holds.", track->GetTrackName());
}

}  // namespace qv::dlg
