// The commands that work on single objects and on the selection as a whole:
// the editor of one object, deleting the selection, the Select dialog and
// Edit Selected.

#include <memory>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcore/editors/editor_factory.h"
#include "qvcore/frame/qvframewindow.h"

namespace qv {

int QVFrameWindow::EditObject(IMusicObjectBase& object, DisplayObjectType part) {
  const dlg::EditorFactory factory{m_context, m_context->GetNotifier(), m_factory};
  const std::unique_ptr<dlg::IEditor> editor = factory.Create(object.GetObjectType(), part);
  if (editor == nullptr) {
    return 0;
  }
  return editor->Edit(object) ? 2 : 1;
}

}  // namespace qv
