/*
 * Shows a fixed-size picture with two pieces of text and takes the window down when a timer ticks.
 * Setup starts the timer on the peer and OnTimer asks that peer to destroy the window, so both do
 * nothing while there is no peer. Paint fetches the picture and the notice from resources at each
 * call and keeps nothing between calls.
 */
#include "qvcore/frame/splashscreen.h"

#include <string>

#include "qvcleancore/constants.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

namespace splash_screen {

constexpr const char* kName = "DUZ Title";
// The notice's two blanks.
constexpr const char* kNoticeYear = "2026";
constexpr const char* kNoticeHolder = "Pellucidora";
constexpr const char* kVersion = "version 5.0";
constexpr geom::Point<int> kNoticeAt{4, 222};
constexpr geom::Point<int> kVersionAt{328, 222};
constexpr Colour kTextColour(0xFF646464u);

// The text with each "{}" filled, in order, by the next of the values.
std::string FillBlanks(std::string text, std::initializer_list<const char*> values) {
  // Searching on from behind each inserted value keeps a "{}" inside a value from being filled: in
  // "a {} b {}" the value "2026" goes in at 2 and the search resumes at 6.
  std::size_t from = 0;
  for (const char* value : values) {
    const std::size_t at = text.find("{}", from);
    if (at == std::string::npos) {
      break;
    }
    text.replace(at, 2, value);
    from = at + std::char_traits<char>::length(value);
  }
  return text;
}

}  // namespace splash_screen

geom::Rect<int> SplashScreen::PlaceOnScreen(int screenWidth, int screenHeight) {
  // A 1920 by 1080 screen gives (760, 420) to (1160, 660); a screen narrower than the window gives
  // a negative x.
  const int x = (screenWidth - kWidth) / 2;
  const int y = (screenHeight - kHeight) / 2;
  return {x, y, x + kWidth, y + kHeight};
}

WindowParams SplashScreen::GetWindowParams() const {
  WindowParams params;
  params.name = splash_screen::kName;
  params.frameKind = 0;
  params.topmost = true;
  params.iconId = kProgramIconId;
  return params;
}

void SplashScreen::Setup() {
  if (IWindowPeer* peer = GetPeer()) {
    peer->SetTimer(kCloseTimer, kCloseAfterMs);
  }
}

void SplashScreen::OnTimer(int /*timerId*/) {
  if (IWindowPeer* peer = GetPeer()) {
    // The peer owns this object, so no member may be touched after this call.
    peer->Destroy();
  }
}

void SplashScreen::Paint(graphics::IRenderer& renderer, const Rect& /*updateRect*/) {
  using namespace splash_screen;
  renderer.DrawImage(renderer.LoadImageResource(kBitmapId), {0, 0, kWidth, kHeight}, 0);
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = 10.0f;
  const std::string notice = FillBlanks(ResourceInterface().GetString(kNoticeString), {kNoticeYear, kNoticeHolder});
  renderer.DrawText(notice, kNoticeAt, font, kTextColour, graphics::TextAlign::TopLeft);
  renderer.DrawText(kVersion, kVersionAt, font, kTextColour, graphics::TextAlign::TopLeft);
}

}  // namespace qv
