#pragma once

// What every owner-drawn child button shares: the command id that is also
// its control id, and the handler a click (the button's release) reaches
// with that id. The button neither captures the mouse nor tests where it
// was released; it never acts itself.

#include <functional>
#include <utility>

#include "qvcleancore/window/iwindow.h"

namespace qv {

class ChildButton : public IWindow {
 public:
  using ClickHandler = std::function<void(int commandId)>;

  // Moves the native window (parent client coordinates); nothing without one.
  void SetRect(const Rect& rect);
  void SetClickHandler(ClickHandler onClick) { m_onClick = std::move(onClick); }

  // IWindow
  int GetCommandId() const override { return m_commandId; }
  // Without a handler the click is ignored.
  void MouseUp(const Point& point, MouseModifier modifier) override;

 protected:
  ChildButton(int commandId, ClickHandler onClick) : m_commandId(commandId), m_onClick(std::move(onClick)) {}
  // No border, the command id as the control id.
  WindowParams ChildButtonParams() const;

 private:
  int m_commandId;
  ClickHandler m_onClick;
};

}  // namespace qv
