// The main window's commands that tie, slur, beam or bracket as a tuplet the
// selected notes: the same joins, checks and questions as a connector
// tool's rubber band, one undo step each.

#include <memory>

#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/tools/connectortool.h"

namespace qv {

void QVFrameWindow::RegisterConnectorCommands() {
  const auto hasSelection = [this](ICommandEnabler& item) {
    const std::shared_ptr<ISong> song = m_context->GetSong();
    const ISelectList* selection = song != nullptr ? song->GetSelectList() : nullptr;
    item.Enable(selection != nullptr && !selection->empty());
  };
  m_registry.Register(32906, [this] { CMTieSelected(); }, hasSelection);
  m_registry.Register(32907, [this] { CMSlurSelected(); }, hasSelection);
  m_registry.Register(32908, [this] { CMBeamSelected(); }, hasSelection);
  m_registry.Register(32909, [this] { CMTupletiseSelected(); }, hasSelection);
}

void QVFrameWindow::CMTieSelected() { ConnectSelection(ConnectorKind::Tie); }

void QVFrameWindow::CMSlurSelected() { ConnectSelection(ConnectorKind::Slur); }

void QVFrameWindow::CMBeamSelected() { ConnectSelection(ConnectorKind::Beam); }

void QVFrameWindow::CMTupletiseSelected() { ConnectSelection(ConnectorKind::Tuplet); }

void QVFrameWindow::ConnectSelection(ConnectorKind kind) {
  if (!IsPlayerStopped()) return;
  const ToolWarningCallback warning = [this](const std::string& message, CanDisableWarning warningKind,
                                             std::function<bool()> stillWanted, std::function<void(bool)> store) {
    return ShowWarning(message, warningKind, std::move(stillWanted), std::move(store));
  };
  ApplyConnectorToSelection(m_context, m_context->GetNotifier(), warning, kind, false);
}

}  // namespace qv
