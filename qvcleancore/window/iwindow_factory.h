#pragma once

// Makes the platform peers of program windows. A window handed to a factory
// must be on the heap; its native window owns it from then on (see IWindow).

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
  // The peer is reached through the window.
  virtual void CreateTopLevelWindow(IWindow& window, const geom::Rect<int>& clientRect) = 0;
  // Makes a child window inside the parent's native window at rect (parent
  // client coordinates) and shows it without activating it. Nothing happens
  // when the parent has no peer.
  virtual void CreateChildWindow(IWindow& window, IWindow& parent, const geom::Rect<int>& rect) = 0;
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
