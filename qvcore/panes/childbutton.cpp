/*
 * Sends a button's repaints, moves and tool tip either to its own window or to its owner's,
 * depending on whether m_owner is set. A click only calls the handler with the command id.
 */
#include "qvcore/panes/childbutton.h"

#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

void ChildButton::SetOwner(IWindow& owner, const Rect& rect) {
  m_owner = &owner;
  m_rect = rect;
}

void ChildButton::SetRect(const Rect& rect) {
  if (m_owner == nullptr) {
    if (IWindowPeer* peer = GetPeer()) {
      peer->Move(rect);
    }
    return;
  }
  if (rect == m_rect) {
    return;
  }
  // The old area must be repainted as well, or the button's picture would stay behind where it
  // was.
  const Rect old = m_rect;
  m_rect = rect;
  if (IWindowPeer* peer = m_owner->GetPeer()) {
    peer->Invalidate(old);
    peer->Invalidate(m_rect);
  }
  if (m_toolTip != 0) {
    RegisterToolTip();
  }
}

bool ChildButton::Contains(const Point& point) const {
  // With the far edges excluded, buttons that share an edge at x = 99 never both claim that point;
  // it belongs to the right one.
  return m_owner != nullptr && point.x >= m_rect.left && point.x < m_rect.right && point.y >= m_rect.top &&
         point.y < m_rect.bottom;
}

void ChildButton::SetToolTip(int stringId) {
  m_toolTip = stringId;
  RegisterToolTip();
}

void ChildButton::RegisterToolTip() {
  if (m_owner == nullptr) {
    return;
  }
  // Without a peer only m_toolTip is kept, and nothing is registered until a later call.
  if (IWindowPeer* peer = m_owner->GetPeer()) {
    peer->SetAreaToolTip(m_commandId, m_rect, m_toolTip);
  }
}

void ChildButton::Repaint() {
  if (m_owner != nullptr) {
    if (IWindowPeer* peer = m_owner->GetPeer()) {
      peer->Invalidate(m_rect);
    }
  } else if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate({});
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
