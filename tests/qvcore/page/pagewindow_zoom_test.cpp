// Scrolling and zooming the page window.

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qvcleancore/notify/inotifier.h"
#include "tests/qvcore/page/page_window_fixture.h"

namespace qv::test {
namespace {

class PageWindowZoomTest : public PageWindowFixture {
 protected:
  geom::Point<int> Scroll() const { return {peer->scroller.xPos, peer->scroller.yPos}; }
};

TEST_F(PageWindowZoomTest, FullPageAndPageWidthFitAn800By600Window) {
  PageWindow& page = Make(800, 600);
  page.ZoomFullPage();
  EXPECT_NEAR(page.GetZoomFactor(), 0.0404, 0.00005);
  EXPECT_TRUE(page.IsFitFullPage());
  EXPECT_EQ(peer->scroller.xRange, 0);
  EXPECT_EQ(peer->scroller.yRange, 0);
  // Resizing keeps the page without scroll bars until the next explicit zoom.
  Resize(1000, 900);
  page.SetWorld(immediate);
  EXPECT_EQ(peer->scroller.xRange, 0);
  EXPECT_EQ(peer->scroller.yRange, 0);

  Resize(800, 600);
  page.ZoomPageWidth();
  EXPECT_NEAR(page.GetZoomFactor(), 0.0762, 0.00005);
  EXPECT_TRUE(page.IsFitPageWidth());
  EXPECT_FALSE(page.IsFitFullPage());
  EXPECT_EQ(peer->scroller.xRange, 0);
  EXPECT_EQ(peer->scroller.yRange, static_cast<int>(800.0 / 10500 * 14850));
  EXPECT_EQ(Scroll(), (geom::Point<int>{0, 0}));

  // An explicit zoom ends the fit.
  page.ZoomOut();
  EXPECT_FALSE(page.IsFitPageWidth());
  EXPECT_GT(peer->scroller.xRange, 0);
}

// The fitted zoom's range shows or hides the vertical bar, and the bar
// takes its width from the client: the zoom fits what the bar leaves, from
// a view with no bar (the whole page) as from one with it.
TEST_F(PageWindowZoomTest, PageWidthFitsTheClientBesideTheVerticalBarItsRangeShows) {
  PageWindow& page = Make(800, 600);
  peer->scroller.verticalBarWidth = 17;
  for (const bool fromWholePage : {true, false}) {
    SCOPED_TRACE(fromWholePage);
    if (fromWholePage) {
      page.ZoomFullPage();
      ASSERT_EQ(peer->GetClientRect().right, 800);
    }
    page.ZoomPageWidth();
    EXPECT_EQ(peer->GetClientRect().right, 783);
    EXPECT_DOUBLE_EQ(page.GetZoomFactor(), 783.0 / 10500);
    EXPECT_EQ(peer->scroller.yRange, static_cast<int>(783.0 / 10500 * 14850));
  }
}

TEST_F(PageWindowZoomTest, TheFirstViewTakesTheRememberedZoomOrThePageWidth) {
  const double width = 800.0 / 10500;
  struct Case {
    const char* stored;
    double zoom;
    bool fitWidth;
    bool fitPage;
  };
  // A factor counts when it shows the page at 10 % to 1000 % of its real
  // size on a 96 dpi screen: one page unit a pixel (1323 %) does not.
  const Case cases[] = {{"", width, true, false},         {"PageWidth", width, true, false},
                        {"FullPage", 600.0 / 14850, false, true}, {"0.25", 0.25, false, false},
                        {"1", width, true, false},         {"0.005", width, true, false},
                        {"nan", width, true, false},       {"-0.25", width, true, false},
                        {"0.25x", width, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    context.config->SetString(kPageZoomKey, c.stored);
    PageWindow& page = Make(470, 100);
    peer->scroller.ScrollTo(300, 300);
    Resize(800, 600);
    EXPECT_NEAR(page.GetZoomFactor(), c.zoom, 1e-9);
    EXPECT_EQ(page.IsFitPageWidth(), c.fitWidth);
    EXPECT_EQ(page.IsFitFullPage(), c.fitPage);
    EXPECT_EQ(Scroll(), (geom::Point<int>{0, 0}));
  }
}

TEST_F(PageWindowZoomTest, TheStartZoomFitsEachResizeUntilShownAndTheUsersZoomIsRemembered) {
  PageWindow& page = Make(470, 100);
  Resize(400, 300);
  EXPECT_NEAR(page.GetZoomFactor(), 400.0 / 10500, 1e-9);
  Resize(800, 600);
  EXPECT_NEAR(page.GetZoomFactor(), 800.0 / 10500, 1e-9);
  RecordingRenderer screen;
  page.Paint(screen, {0, 0, 800, 600});
  Resize(1000, 700);
  EXPECT_NEAR(page.GetZoomFactor(), 800.0 / 10500, 1e-9);

  page.ZoomOut();
  EXPECT_EQ(context.config->GetString(kPageZoomKey, ""), fmt::format("{}", page.GetZoomFactor()));
  page.ZoomFullPage();
  EXPECT_EQ(context.config->GetString(kPageZoomKey, ""), "FullPage");
  page.ZoomPageWidth();
  EXPECT_EQ(context.config->GetString(kPageZoomKey, ""), "PageWidth");
  page.ZoomAbout({0, 0}, 0.2, "test");
  const std::string remembered = context.config->GetString(kPageZoomKey, "");
  // The next window starts where this one ended.
  PageWindow& next = Make(470, 100);
  Resize(800, 600);
  EXPECT_EQ(fmt::format("{}", next.GetZoomFactor()), remembered);
  EXPECT_NEAR(next.GetZoomFactor(), 0.2, 1e-9);
}

TEST_F(PageWindowZoomTest, ZoomStepsMultiplyWithoutALowerLimit) {
  PageWindow& page = Make(800, 600);
  for (int i = 0; i < 3; ++i) page.ZoomOut();
  EXPECT_NEAR(page.GetZoomFactor(), 0.512, 1e-9);
  page.ZoomIn({5000, 7000});
  EXPECT_NEAR(page.GetZoomFactor(), 0.64, 1e-9);
  for (int i = 0; i < 40; ++i) page.ZoomOut();
  EXPECT_NEAR(page.GetZoomFactor(), 0.64 * std::pow(0.8, 40), 1e-12);
  EXPECT_GT(page.GetZoomFactor(), 0.0);
}

TEST_F(PageWindowZoomTest, CtrlWheelNotchesZoomByAQuarterAboutThePointer) {
  PageWindow& page = Make(800, 600);
  page.MouseMagnify({400, 300}, MouseModifier::Control, 0.25);
  EXPECT_NEAR(page.GetZoomFactor(), 1.25, 1e-9);
  page.MouseMagnify({400, 300}, MouseModifier::Control, -0.25);
  EXPECT_NEAR(page.GetZoomFactor(), 0.9375, 1e-9);
  page.MouseMagnify({400, 300}, MouseModifier::Control, 0.0);
  EXPECT_NEAR(page.GetZoomFactor(), 0.9375, 1e-9);
  // A zoom that is not above 0 is refused.
  page.ZoomAbout({0, 0}, 0.0, "test");
  page.ZoomAbout({0, 0}, -1.0, "test");
  EXPECT_NEAR(page.GetZoomFactor(), 0.9375, 1e-9);
}

TEST_F(PageWindowZoomTest, ZoomingAboutAPointKeepsThatPageUnitUnderIt) {
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  peer->scroller.ScrollTo(1000, 2000);
  // Device (400, 300) shows page point (1400, 2300) at zoom 1.
  ASSERT_EQ(page.LogicalToDevice({1400, 2300}), (geom::Point<int>{400, 300}));
  page.ZoomAbout({400, 300}, 2.0, "test");
  EXPECT_EQ(page.LogicalToDevice({1400, 2300}), (geom::Point<int>{400, 300}));
  page.ZoomAbout({400, 300}, 0.5, "test");
  EXPECT_EQ(page.LogicalToDevice({1400, 2300}), (geom::Point<int>{400, 300}));
  // The whole window is repainted after each zoom.
  EXPECT_EQ(peer->invalidated.back(), (geom::Rect<int>{}));

  // About the top-left corner with the view at the origin, the view stays.
  peer->scroller.ScrollTo(0, 0);
  page.ZoomAbout({0, 0}, 3.0, "test");
  EXPECT_EQ(Scroll(), (geom::Point<int>{0, 0}));
}

TEST_F(PageWindowZoomTest, ZoomByRectPutsTheRectanglesMiddleInTheMiddleOfTheWindow) {
  PageWindow& page = Make(800, 600);
  // Corners in either order; 2000 by 1000 units fit 800 by 600 at 0.4.
  page.ZoomByRect({3000, 3000, 1000, 2000});
  EXPECT_NEAR(page.GetZoomFactor(), 0.4, 1e-9);
  EXPECT_EQ(page.LogicalToDevice({2000, 2500}), (geom::Point<int>{400, 300}));
  // A rectangle without area changes nothing.
  page.ZoomByRect({10, 10, 10, 500});
  EXPECT_NEAR(page.GetZoomFactor(), 0.4, 1e-9);
}

TEST_F(PageWindowZoomTest, ScrollForAnchorIsZeroOnAnAxisWhereThePageIsNarrowerThanTheWindow) {
  PageWindow& page = Make(800, 600);
  // At 0.05 the page is 525 pixels wide (narrower) and 742 high (taller).
  const geom::Point<int> scroll = page.ComputeScrollForAnchor({10500, 14850}, 0.0, 0.0, 0.05);
  EXPECT_EQ(scroll.x, 0);
  EXPECT_EQ(scroll.y, 742 - 600);
}

TEST_F(PageWindowZoomTest, WheelScrollsDownShiftWheelSidewaysAndAHorizontalWheelSkipsItsScrollNotice) {
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  page.MouseWheel({10, 10}, MouseModifier::None, 120);
  EXPECT_EQ(Scroll(), (geom::Point<int>{0, 120}));
  page.MouseWheel({10, 10}, MouseModifier::Shift, 200);
  EXPECT_EQ(Scroll(), (geom::Point<int>{200, 120}));

  std::vector<std::string> notices;
  auto connection = env.notifier.SubscribeProperty(PropertyId::PageWindowScroll, false,
                                                   [&](const std::string& value) { notices.push_back(value); });
  page.MouseHWheel({10, 10}, MouseModifier::None, 120);
  EXPECT_EQ(Scroll(), (geom::Point<int>{320, 120}));
  log.Clear();
  page.OnHScroll(ScrollCode::LineDown, 0);
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(log.Find("EvHScroll").empty());
  page.OnHScroll(ScrollCode::LineDown, 0);
  EXPECT_EQ(notices, (std::vector<std::string>{"start", "finish"}));
  EXPECT_FALSE(log.Find("EvHScroll scrollCode 1").empty());
  connection.disconnect();
}

TEST_F(PageWindowZoomTest, PageDownMovesTheViewAPageAndHomeAndEndOnlyStoreThePosition) {
  PageWindow& page = Make(800, 600);
  page.UpdateScrollRanges();
  EXPECT_TRUE(page.PageDown());
  EXPECT_EQ(Scroll().y, peer->scroller.yPage);
  EXPECT_TRUE(page.PageUp());
  EXPECT_EQ(Scroll().y, 0);
  // At the top there is nothing to page up to: the frame turns the page.
  EXPECT_FALSE(page.PageUp());
  EXPECT_EQ(Scroll().y, 0);
  peer->invalidated.clear();
  page.ScrollToEnd();
  EXPECT_EQ(Scroll().y, 14850);
  page.ScrollHome();
  EXPECT_EQ(Scroll().y, 0);
  EXPECT_TRUE(peer->invalidated.empty());
}

}  // namespace
}  // namespace qv::test
