#pragma once

// An image button of the tool bar, the status line and the transport strip.
// It shows one of three bitmap resources by its state (0 up, 1 down, 2 the
// alternate image; a missing image falls back to the up one) and reports a
// click to its handler with its command id. It never acts itself: the
// owning pane decides what the click means.
//
// A palette's button (alpha icons set) draws differently: a state other
// than 0 shows a rounded frame in the selection colour, and the picture is
// keyed on its ground and drawn in the theme's text colour, 3 pixels from
// the top, so one set of pictures serves light and dark themes.
//
// A picture is loaded the first time it is shown and kept for the button's
// life: a tool bar repaints its buttons together, and loading each bitmap
// resource again cost more than drawing it.

#include <map>

#include "qvcleancore/graphics/image.h"
#include "qvcore/panes/childbutton.h"

namespace qv {

class IconButton final : public ChildButton {
 public:
  // Image ids of 0 are none.
  IconButton(int commandId, int upImage, int downImage, int altImage, ClickHandler onClick = {});

  // Repaints only when the state changes.
  void SetState(int state);
  int GetState() const { return m_state; }
  // Down when up, otherwise up; always repaints.
  void ToggleState();
  // The bitmap shown in the state: the up image when the state's own is 0.
  int GetImageForState(int state) const;
  void SetAlphaIcons(bool alphaIcons) { m_alphaIcons = alphaIcons; }
  bool HasAlphaIcons() const { return m_alphaIcons; }
  // Draws the button in the box: its own client area, or its rectangle in
  // the paint of the pane that owns it.
  void Draw(graphics::IRenderer& renderer, const Rect& box);

  // IWindow
  WindowParams GetWindowParams() const override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  // The picture of the state, loaded through the renderer on first use; the
  // empty image (not kept, so a later paint tries again) when it cannot be
  // loaded.
  graphics::Image ImageForState(const graphics::IRenderer& renderer, int state);

  int m_upImage;
  int m_downImage;
  int m_altImage;
  int m_state = 0;
  bool m_alphaIcons = false;
  // Loaded pictures by resource id.
  std::map<int, graphics::Image> m_images;
};

}  // namespace qv
