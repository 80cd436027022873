#pragma once

// Where window painting gets its renderer. A window peer paints through a
// renderer made on the stack for each WM_PAINT over the paint DC (the
// Direct2D renderer in the program's render mode), and draws at once outside
// painting through a renderer over the window's DC (the GDI canvas). The
// program installs the maker of both once at start-up; until one is
// installed the peer paints nothing of the program's own (the native frame,
// menus and controls still draw) and says so once in the log.

#include <windows.h>

#include <functional>
#include <memory>

#include "qvcleancore/graphics/irenderer.h"

namespace qv::win {

enum class WindowSurface {
  // WM_PAINT: the screen renderer over the paint DC.
  Paint,
  // WM_PAINT of a window that draws only fills, bitmaps, plain lines and
  // short texts (buttons, the frame around the panes, the ruler, the status
  // line): the GDI canvas, far cheaper to start.
  PlainPaint,
  // IWindowPeer::DrawNow, and what a window paints over its kept picture:
  // the GDI renderer over the window's DC.
  Immediate,
  // An area of a kept picture (a memory DC): a renderer drawing in that area
  // only, with the area's top-left corner as its device origin.
  Picture,
};

// Makes the renderer for the DC; area is null but for a Picture. May return
// null when it cannot.
using WindowRendererFactory =
    std::function<std::unique_ptr<graphics::IRenderer>(HDC dc, WindowSurface surface, const RECT* area)>;

// Installs the maker; returns the one installed before. User-interface
// thread only.
WindowRendererFactory SetWindowRendererFactory(WindowRendererFactory factory);

// A renderer from the installed maker; null when none is installed or it
// could not make one.
std::unique_ptr<graphics::IRenderer> MakeWindowRenderer(HDC dc, WindowSurface surface, const RECT* area = nullptr);

}  // namespace qv::win
