#pragma once

// Drag feedback: the dotted boxes and lines that a drag, a rubber band or a
// placement shows over the page. They are never painted into the page; they
// go to the page window's peer as overlays, which the peer keeps, draws over
// every paint and invalidates when they come and go. The geometry is given
// in page units and converted to device pixels with a renderer whose world
// mapping is the page's (IPageSurface::SetWorld).
//
// Every function that takes a peer does nothing when the peer is null.
// User-interface thread only.

#include "common/geom.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/window/window_params.h"

namespace qv {

class IWindowPeer;

namespace graphics {
class IRenderer;
}

namespace feedback {

// The rectangle with left <= right and top <= bottom.
geom::Rect<int> NormaliseRect(const geom::Rect<int>& rect);

// A line overlay (kind 1): the two points kept in page units, its bounds the
// device bounding box with right and bottom one pixel further.
WindowOverlay MakeLineOverlay(graphics::IRenderer& renderer, const geom::Point<int>& from,
                              const geom::Point<int>& to, const Colour& colour, bool dotted);
// A dotted box overlay (kind 0): the rectangle kept as given in page units,
// its bounds the device rectangle with its corners ordered.
WindowOverlay MakeBoxOverlay(graphics::IRenderer& renderer, const geom::Rect<int>& rect, const Colour& colour);

// Append an overlay to the peer (the peer drops one equal to a listed one).
void AddLineFeedback(IWindowPeer* peer, graphics::IRenderer& renderer, const geom::Point<int>& from,
                     const geom::Point<int>& to, const Colour& colour, bool dotted);
void AddBoxFeedback(IWindowPeer* peer, graphics::IRenderer& renderer, const geom::Rect<int>& rect,
                    const Colour& colour);

// Removes every overlay (and so repaints where they were).
void ClearFeedback(IWindowPeer* peer);
// The same, for callers that hold a renderer and the drag's two points; both
// are ignored.
void ClearLineFeedback(IWindowPeer* peer, graphics::IRenderer& renderer, const geom::Point<int>& from,
                       const geom::Point<int>& to);
void ClearBoxFeedback(IWindowPeer* peer, graphics::IRenderer& renderer, const geom::Point<int>& from,
                      const geom::Point<int>& to);

}  // namespace feedback
}  // namespace qv
