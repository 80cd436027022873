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
}  // namespace icon_button

IconButton::IconButton(int commandId, int upImage, int downImage, int altImage, ClickHandler onClick)
    : m_commandId(commandId),
      m_upImage(upImage),
      m_downImage(downImage),
      m_altImage(altImage),
      m_onClick(std::move(onClick)) {}

void IconButton::SetState(int state) {
  if (state == m_state) {
    return;
  }
  m_state = state;
  if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate({});
  }
}

void IconButton::SetRect(const Rect& rect) {
  if (IWindowPeer* peer = GetPeer()) {
    peer->Move(rect);
  }
}

int IconButton::GetImageForState(int state) const {
  const int image = state == 1 ? m_downImage : state == 2 ? m_altImage : m_upImage;
  return image != 0 ? image : m_upImage;
}

WindowParams IconButton::GetWindowParams() const {
  WindowParams params;
  params.childId = m_commandId;
  params.border = false;
  params.plainPainting = true;
  return params;
}

void IconButton::MouseUp(const Point& /*point*/, MouseModifier /*modifier*/) {
  if (m_onClick) {
    m_onClick(m_commandId);
  }
}

void IconButton::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  IWindowPeer* peer = GetPeer();
  const Rect client = peer != nullptr ? peer->GetClientRect() : renderer.GetDeviceRect();
  const ThemePalette palette = GetThemePalette();
  renderer.FillRect(client, palette.Get(m_state == 0 ? ThemeRole::SurfaceRaised : ThemeRole::SurfaceSunken));
  const graphics::Image image = renderer.LoadImageResource(GetImageForState(m_state));
  if (!image.IsEmpty()) {
    renderer.DrawImage(image, client, std::max(0, (client.bottom - client.top - icon_button::kImageHeight) / 2));
  }
}

}  // namespace qv
