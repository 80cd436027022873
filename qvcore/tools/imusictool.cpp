#include "qvcore/tools/imusictool.h"

#include "qvcleancore/objects/imusicobjectbase.h"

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
bool IMusicTool::RButtonDblClk(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/,
                               MouseModifier /*m*/) {
  return false;
}
bool IMusicTool::MouseMove(graphics::IRenderer& /*renderer*/, const Point& /*pagePoint*/, MouseModifier /*m*/) {
  return false;
}
int IMusicTool::GetCursor() const { return kCursorArrow; }
void IMusicTool::PaintUserCursor(graphics::IRenderer& /*renderer*/) {}
std::vector<ToolOverlayRect> IMusicTool::GetOverlayRects() const { return {}; }
std::optional<ToolEditState> IMusicTool::GetEditState() const { return std::nullopt; }
int IMusicTool::GetLyricAlignment() const { return 0; }
bool IMusicTool::IsDragging() const { return false; }
void IMusicTool::PrepareNewObject(std::shared_ptr<IMusicObjectBase> /*object*/) {}
std::shared_ptr<IMusicObjectBase> IMusicTool::GetNewObject() const { return nullptr; }
bool IMusicTool::IsEditing() const { return false; }
void IMusicTool::CancelEdit() {}
void IMusicTool::OnTabKey() {}
void IMusicTool::OnShiftTabKey() {}
void IMusicTool::OnCtrlTabKey() {}
void IMusicTool::OnCtrlShiftTabKey() {}
void IMusicTool::OnEnterKey() {}
play::INotePlayer* IMusicTool::GetNotePlayer() const { return nullptr; }
void IMusicTool::ClearNotePlayer() {}

}  // namespace qv
