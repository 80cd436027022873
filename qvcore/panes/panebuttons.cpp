#include "qvcore/panes/panebuttons.h"

#include <utility>

#include "qvcore/panes/iconbutton.h"

namespace qv {

PaneButtons::PaneButtons(IWindow& owner) : m_owner(owner) {}

PaneButtons::~PaneButtons() = default;

IconButton& PaneButtons::Add(std::unique_ptr<IconButton> button, const Rect& rect) {
  button->SetOwner(m_owner, rect);
  m_buttons.push_back(std::move(button));
  return *m_buttons.back();
}

IconButton* PaneButtons::At(std::size_t index) const {
  return index < m_buttons.size() ? m_buttons[index].get() : nullptr;
}

void PaneButtons::Paint(graphics::IRenderer& renderer) const {
  // Last to first: where two share a pixel column the one added first shows,
  // as the first of sibling windows lay on top when each was a window.
  for (auto button = m_buttons.rbegin(); button != m_buttons.rend(); ++button) {
    (*button)->Draw(renderer, (*button)->GetRect());
  }
}

bool PaneButtons::MouseUp(const Point& point, MouseModifier modifier) const {
  for (const auto& button : m_buttons) {
    if (button->Contains(point)) {
      const Rect& rect = button->GetRect();
      button->MouseUp({point.x - rect.left, point.y - rect.top}, modifier);
      return true;
    }
  }
  return false;
}

}  // namespace qv
