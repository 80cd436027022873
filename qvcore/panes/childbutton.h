#pragma once

// What every owner-drawn button shares: the command id that is also its
// control id, and the handler a click (the button's release) reaches with
// that id. The button neither captures the mouse nor tests where it was
// released; it never acts itself.
//
// A button lives one of two ways. A palette's is a child window of its own.
// A pane's (tool bar, status line, transport strip) has no native window:
// the pane draws it in its own paint at the button's rectangle and hands it
// the releases over that rectangle, since under Wine every child window
// costs its repaint's server round trips whatever it draws.

#include <functional>
#include <utility>

#include "qvcleancore/window/iwindow.h"

namespace qv {

class ChildButton : public IWindow {
 public:
  using ClickHandler = std::function<void(int commandId)>;

  // Makes the button one the owner draws at the rectangle (the owner's
  // client coordinates); its repaints and tool tip go to the owner's window.
  // A button so owned never gets a native window.
  void SetOwner(IWindow& owner, const Rect& rect);
  // An owned button takes the rectangle and repaints its old and new areas
  // (nothing when it is the same); a button with a window of its own moves
  // it; otherwise nothing.
  void SetRect(const Rect& rect);
  // An owned button's rectangle; empty otherwise.
  const Rect& GetRect() const { return m_rect; }
  // True when an owned button's rectangle holds the point (the owner's
  // client coordinates; the right and bottom edges lie outside).
  bool Contains(const Point& point) const;
  // An owned button's tip over its rectangle, registered with the owner's
  // window under the command id, and again whenever the button moves; 0
  // removes it. Nothing for a button with a window of its own.
  void SetToolTip(int stringId);
  void SetClickHandler(ClickHandler onClick) { m_onClick = std::move(onClick); }

  // IWindow
  int GetCommandId() const override { return m_commandId; }
  // Without a handler the click is ignored.
  void MouseUp(const Point& point, MouseModifier modifier) override;

 protected:
  ChildButton(int commandId, ClickHandler onClick) : m_commandId(commandId), m_onClick(std::move(onClick)) {}
  // No border, the command id as the control id.
  WindowParams ChildButtonParams() const;
  // The whole button repaints: its own window, or its rectangle in its
  // owner's.
  void Repaint();

 private:
  void RegisterToolTip();

  int m_commandId;
  ClickHandler m_onClick;
  IWindow* m_owner = nullptr;
  Rect m_rect;
  int m_toolTip = 0;
};

}  // namespace qv
