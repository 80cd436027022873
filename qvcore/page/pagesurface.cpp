// The editor's answers to what the display asks of it.

#include "qvcore/display/pagesurface.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

IPageSurface* PageSurfaceOf(const IQVCoreContext* context) {
  return context != nullptr ? context->GetPageWindow() : nullptr;
}

bool PointerToolDragging(const IQVCoreContext& context) {
  const std::shared_ptr<IMusicTool> tool = context.GetCurrentMusicTool();
  return tool && tool->GetToolType() == MusicToolType::Pointer && tool->IsDragging();
}

}  // namespace qv
