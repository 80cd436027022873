/*
 * Holds the one installed renderer maker and forwards each request to it, answering null while
 * there is none.
 */
#include "qvwin32/window/window_renderer.h"

#include <utility>

#include "common/log.h"

namespace qv::win {
namespace {

WindowRendererFactory& InstalledFactory() {
  static WindowRendererFactory factory;
  return factory;
}

}  // namespace

WindowRendererFactory SetWindowRendererFactory(WindowRendererFactory factory) {
  return std::exchange(InstalledFactory(), std::move(factory));
}

std::unique_ptr<graphics::IRenderer> MakeWindowRenderer(HDC dc, WindowSurface surface, const RECT* area) {
  const WindowRendererFactory& factory = InstalledFactory();
  if (!factory) {
    // Never reset, so repeated paints without a maker log one warning per run, even if a maker was
    // installed and removed in between.
    static bool told = false;
    if (!told) {
      told = true;
      QV_LOG_WARN("no window renderer is installed; windows paint only their native parts");
    }
    return nullptr;
  }
  return factory(dc, surface, area);
}

}  // namespace qv::win
