#pragma once

// A palette's captioned push button: a framed box with its caption centred
// in the theme's text colour. It latches nothing and reports a click to its
// handler with its command id; the owning palette decides what it means.

#include <string>

#include "qvcore/panes/childbutton.h"

namespace qv {

class TextButton final : public ChildButton {
 public:
  TextButton(int commandId, std::string caption, ClickHandler onClick = {});

  const std::string& GetCaption() const { return m_caption; }

  // IWindow
  WindowParams GetWindowParams() const override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  std::string m_caption;
};

}  // namespace qv
