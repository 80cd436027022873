// The main window's tool commands: each tool item makes its tool current and
// carries a check mark while that tool is current; Zoom In makes the zoom
// tool current for one gesture, after which the tool before it returns.

#include <utility>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

namespace frame_tool_commands_detail {

struct ToolCommand {
  int id;
  MusicToolType type;
  // The lyric tool's text mode the item chooses; -1 for other tools.
  int textMode;
};

constexpr ToolCommand kToolCommands[] = {
    {364, MusicToolType::Pointer, -1}, {583, MusicToolType::Note, -1},    {314, MusicToolType::Beam, -1},
    {315, MusicToolType::Tie, -1},     {355, MusicToolType::Slur, -1},    {333, MusicToolType::Tuplet, -1},
    {365, MusicToolType::Text, -1},    {660, MusicToolType::Lyric, 0},    {32834, MusicToolType::Lyric, 1},
};

constexpr int kCmdZoomInTool = 512;

}  // namespace frame_tool_commands_detail

void QVFrameWindow::RegisterToolCommands() {
  using frame_tool_commands_detail::ToolCommand;
  for (const ToolCommand& command : frame_tool_commands_detail::kToolCommands) {
    m_registry.Register(
        command.id,
        [this, command] {
          m_context->SetCurrentMusicTool(command.type);
          if (command.textMode < 0) return;
          if (const std::shared_ptr<IMusicTool> tool = m_context->GetCurrentMusicTool()) {
            tool->SetTextMode(command.textMode);
          }
        },
        [this, command](ICommandEnabler& enabler) {
          const std::shared_ptr<IMusicTool> tool = m_context->GetCurrentMusicTool();
          bool checked = tool && tool->GetToolType() == command.type;
          if (checked && command.textMode >= 0) checked = tool->GetTextMode() == command.textMode;
          enabler.Check(checked);
        });
  }
  m_registry.Register(frame_tool_commands_detail::kCmdZoomInTool,
                      [this] { m_context->SetTemporaryMusicTool(MusicToolType::ZoomIn); });
}

}  // namespace qv
