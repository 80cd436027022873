/*
 * Supplies the fallback behaviour of a tool: mouse events are answered as not acted on, queries
 * give null, zero, the arrow cursor or an empty result, and commands change nothing. The Ctrl
 * forms of the Tab keys are different, since they forward to the plain forms. EnterTypedText
 * stands outside the class and works on any tool through IsEditing and OnEnterKey.
 */
#include "qvcore/tools/imusictool.h"

#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcore/display/displayable.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

IMusicTool::~IMusicTool() = default;

bool IMusicTool::LButtonDown(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/, MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::LButtonUp(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/, MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::LButtonDblClk(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/,
                               MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::RButtonDown(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/, MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::RButtonUp(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/, MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::RButtonDblClk(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/,
                               MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::MouseMove(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/, MouseModifier /*m*/) {
  return false;
}
void IMusicTool::SetDefaultCursor() {}
int IMusicTool::GetCursor() const { return kCursorArrow; }
bool IMusicTool::IsUserCursorShown() const { return false; }
void IMusicTool::HideUserCursor(graphics::IRenderer& /*renderer*/) {}
void IMusicTool::PaintUserCursor(graphics::IRenderer& /*renderer*/) {}
std::vector<ToolOverlayRect> IMusicTool::GetOverlayRects() const { return {}; }
std::optional<ToolEditState> IMusicTool::GetEditState() const { return std::nullopt; }
void IMusicTool::UpdateNewObjectPosition() {}
std::shared_ptr<IMusicObjectBase> IMusicTool::GetNewObject() const { return nullptr; }
bool IMusicTool::IsDragging() const { return false; }
bool IMusicTool::IsEditing() const { return false; }
void IMusicTool::PrepareNewObject(std::shared_ptr<IMusicObjectBase> /*object*/) {}
void IMusicTool::CancelEdit() {}
void IMusicTool::OnTabKey() {}
void IMusicTool::OnShiftTabKey() {}
// The call is virtual, so a tool that overrides plain Tab changes Ctrl+Tab with it; one that wants
// the two apart has to override both, as the lyric tool does.
void IMusicTool::OnCtrlTabKey() { OnTabKey(); }
void IMusicTool::OnCtrlShiftTabKey() { OnShiftTabKey(); }
void IMusicTool::OnEnterKey() {}

// Without the IsEditing test an idle tool would get Enter as well; the lyric tool, for one, would
// then publish the end of an edit that had not begun.
void EnterTypedText(IMusicTool* tool) {
  if (tool != nullptr && tool->IsEditing()) tool->OnEnterKey();
}
std::shared_ptr<IDisplayable> IMusicTool::GetDragDisplayObject() const { return nullptr; }
play::INotePlayer* IMusicTool::GetNotePlayer() const { return nullptr; }
// The player comes by value, so with this default it is destroyed as the call ends. That needs the
// full INotePlayer type, which the header only forward-declares.
void IMusicTool::SetNotePlayer(std::unique_ptr<play::INotePlayer> /*player*/) {}
void IMusicTool::ClearNotePlayer() {}
void IMusicTool::DisableLedgerLinesTemporarily(const std::string& /*value*/) {}
void IMusicTool::OnToolSignal(const SignalType& /*signal*/) {}
void IMusicTool::OnPointMessage(const geom::Point<int>& /*point*/) {}
void IMusicTool::OnStatusEditChar(const std::string& /*value*/) {}
void IMusicTool::OnLyricBackspace(const std::string& /*value*/) {}
void IMusicTool::SetTextMode(int /*mode*/) {}
int IMusicTool::GetTextMode() const { return 0; }
int IMusicTool::GetLyricAlignment() const { return 0; }
void IMusicTool::OnCtrlArrowKey(bool /*up*/) {}
bool IMusicTool::BeginEdit(const ScorePos& /*position*/) { return false; }

}  // namespace qv
