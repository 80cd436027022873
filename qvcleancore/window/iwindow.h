#pragma once

// The program's side of a window. A window object knows nothing of the
// platform: its peer (IWindowPeer) turns each native message into one call
// here, and the window acts on its native window only through that peer.
//
// Every operation but Paint has a default that does nothing or returns a
// neutral value, so a window overrides only what it needs.
//
// Ownership: the creator makes the window on the heap and hands it to the
// window factory; once the factory succeeds the native window owns the peer
// and the peer owns the window, deleting it when the native window is
// destroyed. Nobody else may delete a window whose native window exists. A
// failed creation leaves the window to its creator (IWindowFactory). All
// calls come on the user-interface thread.

#include <cstdint>
#include <optional>

#include "common/geom.h"
#include "qvcleancore/window/window_params.h"

namespace qv {

class ICommandEnabler;
class IWindowPeer;

namespace graphics {
class IRenderer;
}

// Notifications of child controls and commands, by control or command id.
// Dialogs begin with the same operations.
class IControlNotifications {
 public:
  virtual ~IControlNotifications();
  // A button or static control was clicked.
  virtual void OnButtonClicked(int controlId);
  virtual void OnEditChange(int controlId);
  // An edit control is about to show changed text.
  virtual void OnEditUpdate(int controlId);
  virtual void OnEditKillFocus(int controlId);
  virtual void OnListBoxSelChange(int controlId);
  virtual void OnListBoxDoubleClick(int controlId);
  virtual void OnComboBoxSelChange(int controlId);
  virtual void OnComboBoxKillFocus(int controlId);
  // A menu or accelerator command.
  virtual void OnCommand(int commandId);
};

// The picture of a window's content that its peer may keep between paints,
// in device pixels: larger than the client area when the content scrolls.
struct KeptPictureLayout {
  geom::Size<int> size;
  // Where the client area's top-left corner lies in the picture.
  geom::Point<int> clientOrigin;
  // What the whole picture shows besides what the window invalidates (page,
  // zoom, colours...): a new key makes every part of a kept picture stale.
  std::uint64_t key = 0;

  bool operator==(const KeptPictureLayout&) const = default;
};

class IWindow : public IControlNotifications {
 public:
  using Point = geom::Point<int>;
  using Rect = geom::Rect<int>;
  using Size = geom::Size<int>;

  IWindow() = default;
  IWindow(const IWindow&) = delete;
  IWindow& operator=(const IWindow&) = delete;

  // The default parameters (see WindowParams).
  virtual WindowParams GetWindowParams() const;
  // Button windows answer their command id; 0 by default.
  virtual int GetCommandId() const;
  // Called once while the native window is being created; the peer is
  // attached already, so children may be made here.
  virtual void Setup();
  virtual void OnSize(const Size& clientSize);
  // A private message (1024 to 32767) before anything else; true finishes it.
  virtual bool OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam);
  // Once per menu item when a popup menu opens.
  virtual void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position);
  // The platform's drop handle, passed on opaque.
  virtual void OnDropFiles(void* dropHandle);
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  virtual void OnMouseLeave();
  // True lets the native window be destroyed; true by default.
  virtual bool OnClose();
  // The user's session is about to end (log off, shut down): false asks the
  // system to keep it going. True by default.
  virtual bool OnQueryEndSession();
  // After every window was asked: ending true when the session ends now. The
  // process may then be ended as soon as this returns, without its windows
  // being destroyed, so what must outlive the run is saved here. Nothing by
  // default.
  virtual void OnEndSession(bool ending);
  // True when the window set the cursor itself; false by default.
  virtual bool OnSetCursor(void* nativeWindow, int hitTestCode, int mouseMessage);
  // Mouse points are client coordinates in device pixels.
  virtual void MouseDown(const Point& point, MouseModifier modifier);
  virtual void MouseUp(const Point& point, MouseModifier modifier);
  virtual void MouseMove(const Point& point, MouseModifier modifier);
  virtual void MouseDoubleClick(const Point& point, MouseModifier modifier);
  virtual void RightMouseDown(const Point& point, MouseModifier modifier);
  virtual void RightMouseDoubleClick(const Point& point, MouseModifier modifier);
  // Vertical wheel without Ctrl; the amount is a scroll change in pixels.
  virtual void MouseWheel(const Point& point, MouseModifier modifier, int amount);
  virtual void MouseHWheel(const Point& point, MouseModifier modifier, int amount);
  // Vertical wheel with Ctrl held: 0.25 per notch away from the user.
  virtual void MouseMagnify(const Point& point, MouseModifier modifier, double delta);
  // The peer's scroller has applied the request already.
  virtual void OnHScroll(ScrollCode code, unsigned thumbPosition);
  virtual void OnVScroll(ScrollCode code, unsigned thumbPosition);
  // Every window paints.
  virtual void Paint(graphics::IRenderer& renderer, const Rect& updateRect) = 0;
  // A window whose content changes only where it invalidates itself, or with
  // the layout's key, may let its peer keep a picture of it: a repaint that
  // shows nothing new, and a scroll within the picture, then copy pixels
  // instead of painting again. None (the default) sends every paint to Paint.
  virtual std::optional<KeptPictureLayout> GetKeptPicture();
  // Paints one area of the kept picture, given in picture pixels; the
  // renderer's device origin is the area's top-left corner. False when it
  // painted nothing, so the area stays stale.
  virtual bool PaintPicture(graphics::IRenderer& renderer, const Rect& area);
  // Paints what lies over the kept picture (markers, trackers) once the
  // picture was copied to the window; updateRect in client pixels.
  virtual void PaintOver(graphics::IRenderer& renderer, const Rect& updateRect);
  virtual void OnTimer(int timerId);
  // An edge code (HitTestCode) for a point in screen coordinates; 0 leaves
  // the system's own hit testing.
  virtual int HitTest(const Point& screenPoint);
  // Values above 0 become the minimum tracking size; untouched by default.
  virtual void GetMinimumSize(int& width, int& height);

  // The platform peer; null until the native window exists.
  IWindowPeer* GetPeer() const { return m_peer; }
  // Only a peer calls this: its constructor stores itself here, and a peer
  // that lets go of the window clears it.
  void SetPeer(IWindowPeer* peer) { m_peer = peer; }

 private:
  IWindowPeer* m_peer = nullptr;
};

}  // namespace qv
