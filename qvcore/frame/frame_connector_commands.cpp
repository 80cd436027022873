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
  const struct {
    int commandId;
    ConnectorKind kind;
  } rows[] = {
      {32906, ConnectorKind::Tie},
      {32907, ConnectorKind::Slur},
      {32908, ConnectorKind::Beam},
      {32909, ConnectorKind::Tuplet},
  };
  for (const auto& row : rows) {
    m_registry.Register(
        row.commandId,
        [this, kind = row.kind] {
          if (!IsPlayerStopped()) return;
          const ToolWarningCallback warning = [this](const std::string& message, CanDisableWarning warningKind,
                                                     std::function<bool()> stillWanted,
                                                     std::function<void(bool)> store) {
            return ShowWarning(message, warningKind, std::move(stillWanted), std::move(store));
          };
          ApplyConnectorToSelection(m_context, m_context->GetNotifier(), warning, kind, false);
        },
        hasSelection);
  }
}

}  // namespace qv
