/*
 * Default answers for the optional peer operations, either neutral or passed on to a required
 * operation, so a platform peer overrides only what it supports.
 */
#include "qvcleancore/window/iwindow_peer.h"

#include "qvcleancore/window/iwindow_factory.h"

namespace qv {

IWindowPeer::~IWindowPeer() = default;
void IWindowPeer::RedrawFrame() {}
// Without a kept picture there is nothing to spare.
void IWindowPeer::InvalidateOver(const Rect& rect) { Invalidate(rect); }
bool IWindowPeer::IsCloseBoxOnLeft() { return false; }
bool IWindowPeer::QueryDefaultTrue() { return true; }
bool IWindowPeer::IsShown() { return IsVisible(); }
void IWindowPeer::SetAreaToolTip(int /*toolId*/, const Rect& /*area*/, int /*stringId*/) {}
bool IWindowPeer::IsShiftDown() { return false; }

IWindowFactory::~IWindowFactory() = default;

}  // namespace qv
