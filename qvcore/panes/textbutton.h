#pragma once

// A palette's captioned push button: a framed box with its caption centred
// in the theme's text colour. It latches nothing and reports a click to its
// handler with its command id; the owning palette decides what it means.

#include <functional>
#include <string>
#include <utility>

#include "qvcleancore/window/iwindow.h"

namespace qv {

class TextButton final : public IWindow {
 public:
  using ClickHandler = std::function<void(int commandId)>;

  TextButton(int commandId, std::string caption, ClickHandler onClick = {});

  const std::string& GetCaption() const { return m_caption; }
  // Moves the native window (parent client coordinates); nothing without one.
  void SetRect(const Rect& rect);
  void SetClickHandler(ClickHandler onClick) { m_onClick = std::move(onClick); }

  // IWindow
  WindowParams GetWindowParams() const override;
  int GetCommandId() const override { return m_commandId; }
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  int m_commandId;
  std::string m_caption;
  ClickHandler m_onClick;
};

}  // namespace qv
