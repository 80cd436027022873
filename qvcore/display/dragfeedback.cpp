/*
 * Turns drag lines and boxes into overlay records and hands them to the page window's peer. The
 * Make functions keep the shape in page units but compute its bounds in device pixels; the Add
 * functions append such a record, and the Clear functions all end in ClearFeedback, which empties
 * the peer's list.
 */
#include "qvcore/display/dragfeedback.h"

#include <algorithm>
#include <vector>

#include "common/log.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv::feedback {

namespace {

// A colour with alpha 0 is almost always a COLORREF passed where a Colour was
// meant; drawn as given it would not show at all.
Colour Visible(const Colour& colour) {
  // Alpha is the top byte, so any value up to 0x00FFFFFF has alpha 0.
  if (colour.GetArgb() <= 0x00FFFFFFu) {
    QV_LOG_WARN(
        "[feedback] a fully transparent colour was published; drawing it opaque - use Colour::FromColorRef");
    // Only the alpha is filled in and the channels keep their places: 0x000000FF becomes
    // 0xFF0000FF, so red given as a COLORREF shows as blue.
    return Colour(colour.GetArgb() | 0xFF000000u);
  }
  return colour;
}

}  // namespace

geom::Rect<int> NormaliseRect(const geom::Rect<int>& rect) {
  // Corners given from right to left come out ordered: {30, 5, 10, 20} becomes {10, 5, 30, 20}.
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
}

WindowOverlay MakeLineOverlay(graphics::IRenderer& renderer, const geom::Point<int>& from,
                              const geom::Point<int>& to, const Colour& colour, bool dotted) {
  const geom::Point<int> a = renderer.LogicalToDevice(from);
  const geom::Point<int> b = renderer.LogicalToDevice(to);
  WindowOverlay overlay;
  overlay.kind = 1;
  overlay.from = from;
  overlay.to = to;
  // The extra pixel keeps a level or upright line from having empty bounds: device points (40, 50)
  // and (10, 50) give {10, 50, 41, 51}.
  overlay.bounds = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
  overlay.colour = Visible(colour);
  overlay.dotted = dotted;
  return overlay;
}

WindowOverlay MakeBoxOverlay(graphics::IRenderer& renderer, const geom::Rect<int>& rect, const Colour& colour) {
  WindowOverlay overlay;
  overlay.kind = 0;
  overlay.box = rect;
  // Ordering follows the conversion, so the bounds are ordered even if the mapping flips an axis
  // or the box was dragged up or left.
  overlay.bounds = NormaliseRect(renderer.LogicalToDeviceRect(rect));
  overlay.colour = Visible(colour);
  overlay.dotted = true;
  return overlay;
}

void AddLineFeedback(IWindowPeer* peer, graphics::IRenderer& renderer, const geom::Point<int>& from,
                     const geom::Point<int>& to, const Colour& colour, bool dotted) {
  if (peer == nullptr) return;
  peer->AddOverlay(MakeLineOverlay(renderer, from, to, colour, dotted));
}

void AddBoxFeedback(IWindowPeer* peer, graphics::IRenderer& renderer, const geom::Rect<int>& rect,
                    const Colour& colour) {
  if (peer == nullptr) return;
  peer->AddOverlay(MakeBoxOverlay(renderer, rect, colour));
}

void ClearFeedback(IWindowPeer* peer) {
  if (peer == nullptr) return;
  // An empty list replaces whatever the peer held, including overlays added by other callers.
  peer->SetOverlays({});
}

void ClearLineFeedback(IWindowPeer* peer, graphics::IRenderer& /*renderer*/, const geom::Point<int>& /*from*/,
                       const geom::Point<int>& /*to*/) {
  ClearFeedback(peer);
}

void ClearBoxFeedback(IWindowPeer* peer, graphics::IRenderer& /*renderer*/, const geom::Point<int>& /*from*/,
                      const geom::Point<int>& /*to*/) {
  ClearFeedback(peer);
}

}  // namespace qv::feedback
