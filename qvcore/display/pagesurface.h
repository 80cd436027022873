#pragma once

// What the display needs of the editor that shows it, which is built on top
// of the display: the page window as a surface to draw in and repaint, and
// the state of the current tool. The editor's side defines both, so that the
// display includes nothing of it.

#include "qvcleancore/window/ipagesurface.h"

namespace qv {

class IQVCoreContext;

// The context's page window; null without a context or page window.
IPageSurface* PageSurfaceOf(const IQVCoreContext* context);

// Whether the current tool is the pointer tool in the middle of a drag.
bool PointerToolDragging(const IQVCoreContext& context);

}  // namespace qv
