#include "qvwin32/window/win32window.h"

// The window peer's copy of a window's last paint (WindowParams::
// keepLastPaint): a paint while the copy is good is one BitBlt, not the
// window's Paint through the screen renderer, which under Wine costs
// milliseconds however little the window draws.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "qvcleancore/graphics/irenderer.h"
#include "qvwin32/d2dwarmup.h"
#include "qvwin32/window/window_renderer.h"

namespace qv::win {
namespace {

// The copy is good only at the scroll position it was painted at.
std::uint64_t ScrollKey(int x, int y) {
  return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
}

}  // namespace

bool Win32Window::PaintFromLastPaint(HDC dc, const Rect& update) {
  if (!m_params.keepLastPaint) {
    return false;
  }
  const WindowSurface surface = m_params.plainPainting ? WindowSurface::PlainPaint : WindowSurface::Paint;
  // While Direct2D warms up the screen renderer is the GDI canvas standing
  // in, and the windows are drawn again at its end by a redraw that does not
  // pass the peer: nothing drawn meanwhile is kept. The warm-up starts on
  // this thread, so it cannot begin between this question and the
  // renderer's making.
  if (surface == WindowSurface::Paint && D2DWarmingUp()) {
    m_lastPaint.Discard();
    return false;
  }
  RECT native{};
  ::GetClientRect(m_window, &native);
  const Rect client{0, 0, native.right, native.bottom};
  if (!m_lastPaint.Prepare({client.right, client.bottom}, ScrollKey(m_scroller.GetXPos(), m_scroller.GetYPos()))) {
    return false;
  }
  if (m_lastPaint.Tiles().AnyStale()) {
    std::unique_ptr<graphics::IRenderer> renderer = MakeWindowRenderer(m_lastPaint.Dc(), surface);
    if (renderer == nullptr) {
      m_lastPaint.Discard();
      return false;
    }
    if (m_params.hasBackground) {
      // What the class's brush erases on the screen before a paint.
      HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(m_params.backgroundColour));
      ::FillRect(m_lastPaint.Dc(), &native, brush);
      ::DeleteObject(brush);
    }
    // Fresh before the painting, so that what the painting itself
    // invalidates stays stale.
    m_lastPaint.Tiles().MarkFresh(client);
    try {
      m_owner->Paint(*renderer, client);
    } catch (...) {
      // What a failed painting left is not the window's picture.
      if (!m_dead) {
        m_lastPaint.Tiles().MarkAllStale();
      }
      throw;
    }
    if (m_dead) {
      return true;
    }
    // A renderer that gathers its drawing hands it over when it goes.
    renderer.reset();
    ::GdiFlush();
  }
  ::BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, m_lastPaint.Dc(),
           update.left, update.top, SRCCOPY);
  if (!m_overlays.empty()) {
    // Over the copy, not into it: they come and go without the window
    // painting.
    if (std::unique_ptr<graphics::IRenderer> over = MakeWindowRenderer(dc, surface)) {
      DrawOverlays(*over);
    }
  }
  return true;
}

void Win32Window::MarkLastPaintStale() {
  if (m_lastPaint.IsKept()) {
    m_lastPaint.Tiles().MarkAllStale();
  }
}

void Win32Window::MarkLastPaintsStaleInTree(HWND window) {
  if (window == nullptr) {
    return;
  }
  // Only the windows of the classes registered here carry a peer in their
  // user data.
  const auto mark = [](HWND each, LPARAM /*unused*/) -> BOOL {
    std::array<char, 64> name{};
    ::GetClassNameA(each, name.data(), static_cast<int>(name.size()));
    if (std::string_view(name.data()).starts_with(kClassNamePrefix)) {
      if (auto* peer = reinterpret_cast<Win32Window*>(::GetWindowLongPtrA(each, GWLP_USERDATA))) {
        peer->MarkLastPaintStale();
      }
    }
    return TRUE;
  };
  mark(window, 0);
  ::EnumChildWindows(window, mark, 0);
}

}  // namespace qv::win
