#pragma once

// Makes the platform peers of program windows. A window handed to a factory
// must be on the heap; its native window owns it once creation succeeds (see
// IWindow).
//
// Ownership when creation fails: the window stays its creator's, with no peer,
// and the creator deletes it (or makes it again). Creation fails in two ways:
// - the factory returns false: nothing was made (a parent without a peer, no
//   window class, or the system refused the window);
// - the window's Setup throws: the native window and every child window that
//   Setup made are destroyed again (their peers delete those children), then
//   the exception leaves the factory unchanged.
// So a creator keeps the window in an owning pointer until the factory says
// true, and lets go of it only then:
//
//   auto pane = std::make_unique<Pane>();
//   if (factory.CreateChildWindow(*pane, parent, rect)) {
//     m_pane = pane.release();  // its native window's from here on
//   }

#include "common/geom.h"

namespace qv {

class IDialog;
class IDialogPeer;
class IEditControl;
class IListBox;
class IWindow;

class IWindowFactory {
 public:
  virtual ~IWindowFactory();

  // Makes a top-level native window for the window (no parent) from its
  // WindowParams, with a client area of clientRect's size and its outer
  // top-left corner at clientRect's top-left; shows, activates and paints it.
  // The peer is reached through the window. True when the native window took
  // the window over; false, or the exception of its Setup, leaves it to its
  // creator (above).
  virtual bool CreateTopLevelWindow(IWindow& window, const geom::Rect<int>& clientRect) = 0;
  // Makes a child window inside the parent's native window at rect (parent
  // client coordinates) and shows it without activating it. False, and
  // nothing made, when the parent has no peer; otherwise as
  // CreateTopLevelWindow.
  virtual bool CreateChildWindow(IWindow& window, IWindow& parent, const geom::Rect<int>& rect) = 0;
  // A visible list box control in the parent at rect; null when the parent
  // has no peer. The caller owns the result.
  virtual IListBox* CreateListBox(IWindow& parent, int controlId, const geom::Rect<int>& rect) = 0;
  // A hidden edit control in the parent at rect; null when the parent has no
  // peer. The caller owns the result.
  virtual IEditControl* CreateEditControl(IWindow& parent, int controlId, const geom::Rect<int>& rect) = 0;
  // A peer for one modal run of the dialog template, owned by the parent's
  // native window when the parent has a peer. The peer is also stored in the
  // dialog; it deletes itself when its DoModal returns.
  virtual IDialogPeer* CreateDialogPeer(IDialog& dialog, IWindow* parent, int templateId) = 0;
};

}  // namespace qv
