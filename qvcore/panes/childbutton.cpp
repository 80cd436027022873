#include "qvcore/panes/childbutton.h"

#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

void ChildButton::SetRect(const Rect& rect) {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Move(rect);
  }
}

void ChildButton::MouseUp(const Point& /*point*/, MouseModifier /*modifier*/) {
  if (m_onClick) {
    m_onClick(m_commandId);
  }
}

WindowParams ChildButton::ChildButtonParams() const {
  WindowParams params;
  params.childId = m_commandId;
  params.border = false;
  return params;
}

}  // namespace qv
