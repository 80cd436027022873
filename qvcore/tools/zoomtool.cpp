/*
 * Runs one zoom gesture and then gives the page back to the previous tool. The press stores an
 * anchor and captures the mouse, moves redraw a band from that anchor, and the release zooms by
 * the last band or about the anchor. Both ways of ending release the capture and clear the band
 * before restoring the tool.
 */
#include "qvcore/tools/zoomtool.h"

#include <cstdlib>
#include <memory>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/dragfeedback.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/musictoolregistrations.h"

namespace qv {

namespace zoom_tool_detail {
// Below this many device pixels in x or y a gesture counts as a click.
constexpr int kBandThreshold = 4;
}  // namespace zoom_tool_detail

void RegisterZoomTool(std::vector<MusicToolClass>& table) {
  table.push_back({MusicToolType::ZoomIn, &MakeMusicTool<ZoomInTool>});
}

// Measured in device pixels, so the threshold means the same hand movement at every zoom level.
// The components are signed; callers take absolute values.
geom::Point<int> ZoomInTool::DeviceDistance(graphics::IRenderer& renderer, const Point& point) const {
  const Point anchor = renderer.LogicalToDevice(m_mouseDownPoint);
  const Point there = renderer.LogicalToDevice(point);
  return {there.x - anchor.x, there.y - anchor.y};
}

bool ZoomInTool::LButtonDown(graphics::IRenderer& /*renderer*/, const Point& point, MouseModifier /*modifier*/) {
  m_mouseDownPoint = point;
  m_buttonDown = true;
  if (IWindowPeer* peer = PagePeer()) peer->CaptureMouse();
  return true;
}

bool ZoomInTool::MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  if (!m_buttonDown) return true;
  const geom::Point<int> distance = DeviceDistance(renderer, point);
  // Both distances must be small for the move to be ignored: (5, 0) draws a band, (3, 3) does not.
  if (std::abs(distance.x) < zoom_tool_detail::kBandThreshold &&
      std::abs(distance.y) < zoom_tool_detail::kBandThreshold) {
    return true;
  }
  IWindowPeer* peer = PagePeer();
  // The previous band is removed first, or each move would leave another box behind.
  if (m_bandShown) feedback::ClearFeedback(peer);
  if (PageWindow* page = Page()) page->SetWorld(renderer);
  const Colour band =
      Colour::FromColorRef(Context() != nullptr ? Context()->GetHighlightColour() : 0x00FF0000u);
  feedback::AddBoxFeedback(peer, renderer, {m_mouseDownPoint.x, m_mouseDownPoint.y, point.x, point.y}, band);
  // LButtonUp takes its far corner from here, so the zoom matches the last band drawn and not the
  // release point.
  m_userCursorLocation.rawPt = point;
  m_bandShown = true;
  return true;
}

bool ZoomInTool::LButtonUp(graphics::IRenderer& renderer, const Point& /*point*/, MouseModifier /*modifier*/) {
  // The gesture ends by replacing this tool: it stays alive until the end.
  const std::shared_ptr<MusicToolBase> self = shared_from_this();
  IWindowPeer* peer = PagePeer();
  if (peer != nullptr) peer->ReleaseMouse();
  const Point last = m_userCursorLocation.rawPt;
  const geom::Point<int> distance = DeviceDistance(renderer, last);
  // One small side is enough here, unlike in MouseMove: a band of 200 by 2 pixels was shown, yet
  // it zooms as a click, since so flat a rectangle gives no useful area to fill the window.
  const bool small = std::abs(distance.x) < zoom_tool_detail::kBandThreshold ||
                     std::abs(distance.y) < zoom_tool_detail::kBandThreshold;
  PageWindow* page = Page();
  if (m_bandShown) {
    feedback::ClearFeedback(peer);
    if (page != nullptr) {
      if (!small) {
        page->ZoomByRect({m_mouseDownPoint.x, m_mouseDownPoint.y, last.x, last.y});
        if (peer != nullptr) peer->Invalidate({});
      } else {
        page->ZoomIn(m_mouseDownPoint);
      }
    }
  } else if (page != nullptr) {
    page->ZoomIn(m_mouseDownPoint);
  }
  m_buttonDown = false;
  m_bandShown = false;
  if (Context() != nullptr) Context()->RestoreMusicTool();
  return true;
}

// Cancels at any stage, even with no left press before it, and leaves the zoom as it was.
bool ZoomInTool::RButtonDown(graphics::IRenderer& /*renderer*/, const Point& /*point*/, MouseModifier /*modifier*/) {
  const std::shared_ptr<MusicToolBase> self = shared_from_this();
  IWindowPeer* peer = PagePeer();
  if (peer != nullptr) peer->ReleaseMouse();
  if (m_bandShown) feedback::ClearFeedback(peer);
  m_buttonDown = false;
  m_bandShown = false;
  if (Context() != nullptr) Context()->RestoreMusicTool();
  return true;
}

}  // namespace qv
