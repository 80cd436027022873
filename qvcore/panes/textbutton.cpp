/*
 * Paints a push button as a filled, framed box with a centred caption, sized afresh from the
 * client area at each paint, while the command id and click handler are handed to the ChildButton
 * base.
 */
#include "qvcore/panes/textbutton.h"

#include <utility>

#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

namespace text_button {
// The caption's cell height in pixels; its baseline sits this far above
// the middle of a cell centred in the button, less the descent.
constexpr int kCaptionHeight = 16;
constexpr int kBaselineRaise = 4;
}  // namespace text_button

TextButton::TextButton(int commandId, std::string caption, ClickHandler onClick)
    : ChildButton(commandId, std::move(onClick)), m_caption(std::move(caption)) {}

WindowParams TextButton::GetWindowParams() const { return ChildButtonParams(); }

void TextButton::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  IWindowPeer* peer = GetPeer();
  // Without a native window the renderer's device rectangle gives the size; only width and height
  // are used, so drawing starts at 0,0 either way.
  const Rect client = peer != nullptr ? peer->GetClientRect() : renderer.GetDeviceRect();
  const ThemePalette palette = GetThemePalette();
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  renderer.FillRect({0, 0, w + 1, h + 1}, palette.Get(ThemeRole::SurfaceRaised));
  graphics::Pen outline;
  outline.colour = palette.Get(ThemeRole::Border);
  renderer.Rectangle({0, 0, w, h}, outline);
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = static_cast<float>(text_button::kCaptionHeight);
  font.sizeUnit = 1;
  // The first term is the bottom of a 16-pixel cell centred in the height, and the raise lifts the
  // baseline from there: a height of 22 gives 19 - 4 = 15.
  renderer.DrawTextUnscaled(m_caption, {w / 2, (h + text_button::kCaptionHeight) / 2 - text_button::kBaselineRaise},
                            font, palette.Get(ThemeRole::Text), graphics::TextAlign::BaselineCentre);
}

}  // namespace qv
