#include "qvcleancore/window/iwindow.h"

namespace qv {

IControlNotifications::~IControlNotifications() = default;
void IControlNotifications::OnButtonClicked(int /*controlId*/) {}
void IControlNotifications::OnEditChange(int /*controlId*/) {}
void IControlNotifications::OnEditUpdate(int /*controlId*/) {}
void IControlNotifications::OnEditKillFocus(int /*controlId*/) {}
void IControlNotifications::OnListBoxSelChange(int /*controlId*/) {}
void IControlNotifications::OnListBoxDoubleClick(int /*controlId*/) {}
void IControlNotifications::OnComboBoxSelChange(int /*controlId*/) {}
void IControlNotifications::OnComboBoxKillFocus(int /*controlId*/) {}
void IControlNotifications::OnCommand(int /*commandId*/) {}

WindowParams IWindow::GetWindowParams() const { return {}; }
int IWindow::GetCommandId() const { return 0; }
void IWindow::Setup() {}
void IWindow::OnSize(const Size& /*clientSize*/) {}
bool IWindow::OnUserMessage(unsigned /*message*/, std::uint64_t /*wParam*/, std::int64_t /*lParam*/) {
  return false;
}
void IWindow::UpdateCommand(ICommandEnabler& /*enabler*/, unsigned /*commandId*/, unsigned /*position*/) {}
void IWindow::OnDropFiles(void* /*dropHandle*/) {}
void IWindow::OnSetFocus() {}
void IWindow::OnKillFocus() {}
void IWindow::OnMouseLeave() {}
bool IWindow::OnClose() { return true; }
bool IWindow::OnQueryEndSession() { return true; }
void IWindow::OnEndSession(bool /*ending*/) {}
bool IWindow::OnSetCursor(void* /*nativeWindow*/, int /*hitTestCode*/, int /*mouseMessage*/) { return false; }
void IWindow::MouseDown(const Point& /*point*/, MouseModifier /*modifier*/) {}
void IWindow::MouseUp(const Point& /*point*/, MouseModifier /*modifier*/) {}
void IWindow::MouseMove(const Point& /*point*/, MouseModifier /*modifier*/) {}
void IWindow::MouseDoubleClick(const Point& /*point*/, MouseModifier /*modifier*/) {}
void IWindow::RightMouseDown(const Point& /*point*/, MouseModifier /*modifier*/) {}
void IWindow::RightMouseDoubleClick(const Point& /*point*/, MouseModifier /*modifier*/) {}
void IWindow::MouseWheel(const Point& /*point*/, MouseModifier /*modifier*/, int /*amount*/) {}
void IWindow::MouseHWheel(const Point& /*point*/, MouseModifier /*modifier*/, int /*amount*/) {}
void IWindow::MouseMagnify(const Point& /*point*/, MouseModifier /*modifier*/, double /*delta*/) {}
void IWindow::OnHScroll(ScrollCode /*code*/, unsigned /*thumbPosition*/) {}
void IWindow::OnVScroll(ScrollCode /*code*/, unsigned /*thumbPosition*/) {}
std::optional<KeptPictureLayout> IWindow::GetKeptPicture() { return std::nullopt; }
bool IWindow::PaintPicture(graphics::IRenderer& /*renderer*/, const Rect& /*area*/) { return false; }
void IWindow::PaintOver(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) {}
void IWindow::OnTimer(int /*timerId*/) {}
int IWindow::HitTest(const Point& /*screenPoint*/) { return kHitDefault; }
void IWindow::GetMinimumSize(int& /*width*/, int& /*height*/) {}

}  // namespace qv
