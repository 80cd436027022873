#pragma once

// The splash screen: a topmost pop-up of 400 by 240 pixels in the middle of
// the screen, showing the program's picture with the copyright notice and
// the version, while the start goes on. It closes itself two seconds after
// it was made, or at the first tick the message loop hands it when the
// start takes longer. Its peer owns and deletes it.

#include "common/geom.h"
#include "qvcleancore/window/iwindow.h"

namespace qv {

class SplashScreen final : public IWindow {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 240;
  static constexpr int kBitmapId = 2264;
  static constexpr int kNoticeString = 25101;
  static constexpr unsigned kCloseTimer = 1;
  static constexpr int kCloseAfterMs = 2000;

  // The client rectangle in the middle of a screen of that size.
  static geom::Rect<int> PlaceOnScreen(int screenWidth, int screenHeight);

  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnTimer(int timerId) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;
};

}  // namespace qv
