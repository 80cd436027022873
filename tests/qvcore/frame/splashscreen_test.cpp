#include "qvcore/frame/splashscreen.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace qv {
namespace {

TEST(SplashScreenPlace, CentredOnTheScreenTruncatingTowardZero) {
  struct Case {
    int width;
    int height;
    geom::Rect<int> place;
  };
  const Case cases[] = {{1920, 1080, {760, 420, 1160, 660}},
                        {1025, 769, {312, 264, 712, 504}},
                        {301, 201, {-49, -19, 351, 221}}};
  for (const Case& c : cases) {
    EXPECT_EQ(SplashScreen::PlaceOnScreen(c.width, c.height), c.place) << c.width << "x" << c.height;
  }
}

TEST(SplashScreenWindow, ATopmostPopupThatClosesItselfAtItsFirstTick) {
  test::FakeWindowFactory factory;
  auto* splash = new SplashScreen();  // owned by its peer
  factory.CreateTopLevelWindow(*splash, SplashScreen::PlaceOnScreen(1920, 1080));
  test::FakeWindowPeer* peer = factory.PeerOf(*splash);
  ASSERT_NE(peer, nullptr);
  const WindowParams params = splash->GetWindowParams();
  EXPECT_EQ(params.name, "DUZ Title");
  EXPECT_EQ(params.frameKind, 0);
  EXPECT_TRUE(params.topmost);
  EXPECT_EQ(params.iconId, 3006);
  EXPECT_EQ(peer->timers.at(1), 2000);
  splash->OnTimer(1);
  EXPECT_TRUE(peer->destroyed);
}

TEST(SplashScreenWindow, DrawsItsPictureWithTheNoticeAndTheVersionOverIt) {
  const ResourceStringLoader previous = SetResourceStringLoader(
      [](int id) { return id == 25101 ? std::string("Copyright (C) {} {}. All rights reserved.") : std::string(); });
  test::RecordingRenderer renderer;
  const graphics::Image picture(std::make_shared<int>(0), 0);
  renderer.SetImageResource(2264, picture);
  SplashScreen splash;
  splash.Paint(renderer, {0, 0, 400, 240});
  SetResourceStringLoader(previous);

  const std::vector<test::RenderCall> drawn = renderer.Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].op, test::RenderOp::DrawImage);
  EXPECT_EQ(drawn[0].image.GetHandle(), picture.GetHandle());
  EXPECT_EQ(drawn[0].rect, (geom::Rect<int>{0, 0, 400, 240}));
  struct Text {
    std::string text;
    geom::Point<int> at;
  };
  const Text texts[] = {{"Copyright (C) 2026 Pellucidora. All rights reserved.", {4, 222}},
                        {"version 5.0", {328, 222}}};
  for (std::size_t i = 0; i < 2; ++i) {
    const test::RenderCall& call = drawn[i + 1];
    EXPECT_EQ(call.op, test::RenderOp::DrawText);
    EXPECT_EQ(call.text, texts[i].text);
    ASSERT_EQ(call.points.size(), 1u);
    EXPECT_EQ(call.points[0], texts[i].at);
    EXPECT_EQ(call.font.face, "Arial");
    EXPECT_EQ(call.font.size, 10.0f);
    EXPECT_EQ(call.colour, Colour(0xFF646464u));
    EXPECT_EQ(call.align, graphics::TextAlign::TopLeft);
  }
}

}  // namespace
}  // namespace qv
