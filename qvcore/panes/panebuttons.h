#pragma once

// The image buttons a pane owns and draws in its own paint, with no native
// window each (see ChildButton): the pane paints them after its own fill and
// passes them its mouse releases.

#include <cstddef>
#include <memory>
#include <vector>

#include "qvcleancore/window/iwindow.h"

namespace qv {

class IconButton;

class PaneButtons {
 public:
  using Point = IWindow::Point;
  using Rect = IWindow::Rect;

  // The owner outlives the buttons.
  explicit PaneButtons(IWindow& owner);
  ~PaneButtons();
  PaneButtons(const PaneButtons&) = delete;
  PaneButtons& operator=(const PaneButtons&) = delete;

  // Takes the button at the rectangle (the owner's client coordinates) and
  // gives it back; the buttons keep the order added.
  IconButton& Add(std::unique_ptr<IconButton> button, const Rect& rect);
  // Null past the last.
  IconButton* At(std::size_t index) const;
  std::size_t Count() const { return m_buttons.size(); }

  // Every button at its rectangle; where rectangles overlap the button added
  // first is drawn last, over the others.
  void Paint(graphics::IRenderer& renderer) const;
  // The button under the point (the owner's client coordinates; the first
  // added where they overlap) reports its click; false when the point lies
  // on none.
  bool MouseUp(const Point& point, MouseModifier modifier) const;

 private:
  IWindow& m_owner;
  std::vector<std::unique_ptr<IconButton>> m_buttons;
};

}  // namespace qv
