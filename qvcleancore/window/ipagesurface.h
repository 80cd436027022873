#pragma once

// What the score's display asks of the window the page is shown in: the
// world mapping it draws in, repaints of page areas and the selection
// bounds the window keeps. The page window is one. It has no virtual
// destructor: nobody deletes the page window through it.

#include "common/geom.h"

namespace qv {

class IWindowPeer;
namespace graphics {
class IRenderer;
}

class IPageSurface {
 public:
  // The native window the page is shown in; null before it is made.
  virtual IWindowPeer* GetSurfacePeer() const = 0;
  // Gives the renderer the world mapping for its kind of device.
  virtual void SetWorld(graphics::IRenderer& renderer) = 0;
  // Repaints the area of a rectangle in page units.
  virtual void InvalidateLogicalRect(const geom::Rect<int>& pageRect) = 0;
  // Repaints the selection bounds the window keeps.
  virtual void InvalidateSelectionBounds() = 0;
  // Stores the bounds of the drawn selection; true when they changed.
  virtual bool SetSelectionBounds(const geom::Rect<int>& bounds, bool valid) = 0;

 protected:
  ~IPageSurface() = default;
};

}  // namespace qv
