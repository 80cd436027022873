/*
 * Draws a picture button whose state picks both its image and its background. Changing the state
 * only asks for a repaint; the image is loaded when first drawn and then kept by id. Paint serves
 * a button with its own window and passes its area to Draw, which works in whatever box it is
 * given. Draw has two styles, chosen by m_alphaIcons: a tinted picture over a rounded frame, or a
 * plain picture on a flat fill.
 */
#include "qvcore/panes/iconbutton.h"

#include <algorithm>
#include <utility>

#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

namespace icon_button {
// The button images are drawn 20 pixels high.
constexpr int kImageHeight = 20;
// A palette button's picture sits this far below its top; the pressed frame
// is drawn this far in, less two.
constexpr int kPaletteInset = 3;
constexpr int kPaletteFrameRadius = 2;
}  // namespace icon_button

IconButton::IconButton(int commandId, int upImage, int downImage, int altImage, ClickHandler onClick)
    : ChildButton(commandId, std::move(onClick)), m_upImage(upImage), m_downImage(downImage), m_altImage(altImage) {}

void IconButton::SetState(int state) {
  if (state == m_state) {
    return;
  }
  m_state = state;
  Repaint();
}

// Any state other than 0 goes back to 0, so the alternative state 2 is released rather than
// pressed.
void IconButton::ToggleState() {
  m_state = m_state == 0 ? 1 : 0;
  Repaint();
}

// State 1 takes the down image, 2 the alternative and anything else the up image; an id of 0 means
// no such image and falls back to the up image.
int IconButton::GetImageForState(int state) const {
  const int image = state == 1 ? m_downImage : state == 2 ? m_altImage : m_upImage;
  return image != 0 ? image : m_upImage;
}

graphics::Image IconButton::ImageForState(const graphics::IRenderer& renderer, int state) {
  const int id = GetImageForState(state);
  if (const auto kept = m_images.find(id); kept != m_images.end()) {
    return kept->second;
  }
  graphics::Image image = renderer.LoadImageResource(id);
  // An empty image is not kept, so a failed load is tried again at the next drawing.
  if (!image.IsEmpty()) {
    m_images.emplace(id, image);
  }
  return image;
}

WindowParams IconButton::GetWindowParams() const {
  WindowParams params = ChildButtonParams();
  // A palette's button draws a rounded frame and a tinted picture.
  params.plainPainting = !m_alphaIcons;
  return params;
}

void IconButton::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  IWindowPeer* peer = GetPeer();
  Draw(renderer, peer != nullptr ? peer->GetClientRect() : renderer.GetDeviceRect());
}

void IconButton::Draw(graphics::IRenderer& renderer, const Rect& box) {
  const ThemePalette palette = GetThemePalette();
  if (m_alphaIcons) {
    const int x = box.left;
    const int y = box.top;
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    renderer.FillRect({x, y, x + w + 1, y + h + 1}, palette.Get(ThemeRole::SurfaceRaised));
    if (m_state != 0) {
      graphics::Pen frame;
      frame.colour = palette.Get(ThemeRole::Accent);
      frame.fill = true;
      frame.fillColour = palette.Get(ThemeRole::Selection);
      // Works out to 1, so a box from 0 to 40 gets a frame from 1 to 39.
      constexpr int kFrame = icon_button::kPaletteInset - 2;
      renderer.RoundRect({x + kFrame, y + kFrame, x + w - kFrame, y + h - kFrame}, icon_button::kPaletteFrameRadius,
                         frame);
    }
    graphics::Image image = ImageForState(renderer, m_state);
    if (!image.IsEmpty()) {
      image.SetMode(graphics::Image::kModeTinted);
      renderer.DrawImageTinted(image, box, icon_button::kPaletteInset, palette.Get(ThemeRole::Text));
    }
    return;
  }
  renderer.FillRect(box, palette.Get(m_state == 0 ? ThemeRole::SurfaceRaised : ThemeRole::SurfaceSunken));
  const graphics::Image image = ImageForState(renderer, m_state);
  if (!image.IsEmpty()) {
    // Centres the picture's height: a box 30 high puts it 5 down, and one lower than 20 starts it
    // at the top instead of above the box.
    renderer.DrawImage(image, box, std::max(0, (box.bottom - box.top - icon_button::kImageHeight) / 2));
  }
}

}  // namespace qv
