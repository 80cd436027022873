#pragma once

// The platform side of one window: everything a program window (IWindow)
// does to its native window goes through its peer. The native window owns the
// peer, and the peer owns the program window (see IWindow).
//
// Strings are UTF-8; geometry is in pixels. User-interface thread only,
// except PostMessage, which any thread may call while the window exists.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/window/window_params.h"

// <windows.h> turns these into their A or W forms; the peer's operations keep
// their own names in every file that sees this interface.
#ifdef PostMessage
#undef PostMessage
#endif
#ifdef LoadAccelerators
#undef LoadAccelerators
#endif

namespace qv {

class IMenu;
class IScroller;
class IWindow;

namespace graphics {
class IRenderer;
}

class IWindowPeer {
 public:
  using Point = geom::Point<int>;
  using Rect = geom::Rect<int>;

  virtual ~IWindowPeer();

  // Starts or restarts a timer; each tick reaches IWindow::OnTimer.
  virtual void SetTimer(unsigned timerId, int elapseMs) = 0;
  // Destroys the native window, which deletes the program window and this
  // peer before it returns: neither may be touched afterwards.
  virtual void Destroy() = 0;
  // Marks the rectangle for repainting without erasing; an empty rectangle
  // marks the whole client area.
  virtual void Invalidate(const Rect& rect) = 0;
  // Marks the rectangle for repainting where only what the window paints
  // over its kept picture changed (IWindow::PaintOver), so the picture stays
  // as it is; Invalidate by default and for a window without a kept picture.
  virtual void InvalidateOver(const Rect& rect);
  // Invalidates the window with its frame and children, erasing; nothing by
  // default.
  virtual void RedrawFrame();
  // Paints any pending invalid area now.
  virtual void Update() = 0;
  // Private messages come back through IWindow::OnUserMessage.
  virtual void PostMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) = 0;
  // Posts a close request, which asks IWindow::OnClose.
  virtual void Close() = 0;
  virtual void SetOverlays(const std::vector<WindowOverlay>& overlays) = 0;
  // Appends the overlay unless an equal one is listed.
  virtual void AddOverlay(const WindowOverlay& overlay) = 0;
  // The native window handle, for parenting platform windows and dialogs.
  virtual void* GetNativeHandle() = 0;
  // False by default.
  virtual bool IsCloseBoxOnLeft();
  // True by default.
  virtual bool QueryDefaultTrue();
  // Left and top are 0.
  virtual Rect GetClientRect() = 0;
  // Shown on screen: the window and every window it lies in.
  virtual bool IsVisible() = 0;
  // The window's own visibility, whatever its parent's: a child shown in a
  // parent not shown yet is shown. IsVisible by default.
  virtual bool IsShown();
  // Shows without activating.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Parent client coordinates for a child window, screen coordinates for a
  // top-level one; repaints.
  virtual void Move(const Rect& rect) = 0;
  // Top of the z-order without moving or sizing.
  virtual void BringToTop() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual Point GetCursorScreenPos() = 0;
  virtual Point ScreenToClient(const Point& screenPoint) = 0;
  virtual Point ScreenToParentClient(const Point& screenPoint) = 0;
  virtual Rect GetParentClientRect() = 0;
  // The outer rectangle in screen coordinates.
  virtual Rect GetWindowRect() = 0;
  // A tool tip for a child control, its text the string resource.
  virtual void SetControlToolTip(int childControlId, int stringId) = 0;
  // A tool tip over a client area; string 0 removes it. Nothing by default.
  virtual void SetAreaToolTip(int toolId, const Rect& area, int stringId);
  virtual void SetFocus() = 0;
  // A CursorCode, made current at once.
  virtual void SetCursor(int cursorCode) = 0;
  virtual void DestroyCaret() = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  virtual void Enable(bool enable) = 0;
  virtual bool IsMinimized() = 0;
  virtual bool IsMaximized() = 0;
  // Each drop reaches IWindow::OnDropFiles.
  virtual void AcceptDroppedFiles(bool accept) = 0;
  // Posts a menu command, which reaches IControlNotifications::OnCommand.
  virtual void PostCommand(int commandId) = 0;
  // Dispatches the pending messages of that window and its children and
  // throws the rest away, so input meant for other windows during a long
  // operation is lost rather than delayed. Paint requests are the exception:
  // every window's are dispatched, since a window stays in need of painting
  // (and its request stays pending) until it has painted. With no window (or
  // one without a peer) it dispatches everything, as PumpMessages.
  virtual void PumpMessagesFor(IWindow* window) = 0;
  // Dispatches every pending message.
  virtual void PumpMessages() = 0;
  // Draws at once, outside painting; the callable must not be empty.
  virtual void DrawNow(const std::function<void(graphics::IRenderer&)>& draw) = 0;
  // Attaches a menu bar; null (or a menu of another platform) removes it.
  // The peer does not take the menu over.
  virtual void SetMenu(IMenu* menu) = 0;
  // The current menu bar, in a wrapper the peer keeps.
  virtual IMenu* GetMenu() = 0;
  virtual void LoadAccelerators(int resourceId) = 0;
  // Owned by the peer.
  virtual IScroller* GetScroller() = 0;
  // False by default.
  virtual bool IsShiftDown();
};

}  // namespace qv
