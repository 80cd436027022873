// The commands that work on single objects and on the selection as a whole:
// the editor of one object, deleting the selection, the Select dialog and
// Edit Selected.

#include <memory>

#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/dlg/delete_selection.h"
#include "qvcore/editors/editor_factory.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"

namespace qv {

namespace frame_objects {

constexpr const char* kClearUndoName = "Clear";
// More selected objects than this are deleted with the large-clear flag
// raised.
constexpr const char* kWaitToClearCountKey = "Performance.waitToClearCount";
constexpr int kDefaultWaitToClearCount = 100;

}  // namespace frame_objects

void QVFrameWindow::RegisterObjectCommands() {
  m_registry.Register(cmd::kClear, [this] { Clear(); });
}

int QVFrameWindow::EditObject(IMusicObjectBase& object, DisplayObjectType part) {
  const dlg::EditorFactory factory{m_context, m_context->GetNotifier(), m_factory};
  const std::unique_ptr<dlg::IEditor> editor = factory.Create(object.GetObjectType(), part);
  if (editor == nullptr) {
    return 0;
  }
  return editor->Edit(object) ? 2 : 1;
}

void QVFrameWindow::Clear() {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  song->StartNewOperation(frame_objects::kClearUndoName, 1);
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  const int largeCount = config != nullptr ? config->GetInt(frame_objects::kWaitToClearCountKey,
                                                            frame_objects::kDefaultWaitToClearCount)
                                           : frame_objects::kDefaultWaitToClearCount;
  const LargeClearScope large(static_cast<int>(selection->size()) > largeCount);
  // Each entry leaves the song's selection as its deletion begins, so the
  // selection never names an object the song no longer holds.
  RefreshSelectionDisplay(selection->GetObjects(), *m_context,
                          [selection](const SelectionUtils::Entry& entry) { selection->RemoveObject(entry); });
}

}  // namespace qv
