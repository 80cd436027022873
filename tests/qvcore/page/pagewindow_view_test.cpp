// The page window's mappings, scroll ranges and run gate.

#include <cstdlib>

#include <gtest/gtest.h>

#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/window/iscroller.h"
#include "tests/qvcore/page/page_window_fixture.h"

namespace qv::test {
namespace {

using PageWindowViewTest = PageWindowFixture;

// The window extents hold the page's size in page units and the viewport extents hold the same
// page in pixels at the current zoom, with fractions dropped: 14850 * 0.05 = 742.5 gives 742.
// Centring is part of the mapping too, through a negative paper origin in page units: 237 pixels
// at 0.05 are 4740 units.
TEST_F(PageWindowViewTest, ZoomedPageNarrowerThanTheWindowIsCentredInIt) {
  PageWindow& page = Make(1000, 800);
  page.ApplyZoom(0.05);
  // 525 by 742 pixels of page in a 1000 by 800 window: (237, 29) pixels of
  // surround on the left and top.
  EXPECT_EQ(page.GetPaperOrigin(0.05), (geom::Point<int>{-4740, -580}));
  const WorldMapping mapping = page.GetPageMapping();
  EXPECT_EQ(mapping.windowExtX, 10500);
  EXPECT_EQ(mapping.windowExtY, 14850);
  EXPECT_EQ(mapping.viewportExtX, 525);
  EXPECT_EQ(mapping.viewportExtY, 742);
  EXPECT_EQ(page.LogicalToDevice({0, 0}), (geom::Point<int>{237, 29}));
  // The far corner is the surround plus the viewport extent: 237 + 525 = 762 and 29 + 742 = 771.
  EXPECT_EQ(page.LogicalToDevice({10500, 14850}), (geom::Point<int>{762, 771}));

  // A page wider than the window is not moved; the scroll position is.
  page.ApplyZoom(1.0);
  page.UpdateScrollRanges();
  EXPECT_EQ(page.GetPaperOrigin(1.0), (geom::Point<int>{0, 0}));
  peer->scroller.ScrollTo(300, 2000);
  // At zoom 1 a page unit is a pixel, so the scroll position is simply subtracted: 1000 - 300 =
  // 700 and 3000 - 2000 = 1000.
  EXPECT_EQ(page.LogicalToDevice({1000, 3000}), (geom::Point<int>{700, 1000}));
}

TEST_F(PageWindowViewTest, PrinterMappingScalesThePageToTheDevicesDotsPerInch) {
  PageWindow& page = Make(800, 600);
  struct Case {
    geom::Size<int> dpi;
    int viewportX;
    int viewportY;
  };
  // 50 page units make a millimetre, so the page is 210 by 297 mm. At 600 dpi that is 210 / 25.4 *
  // 600 = 4960.6, rounded to 4961. Each axis uses its own resolution, and a device that reports 0
  // dpi gets a fixed 10000 by 10000 viewport instead of an empty one.
  const Case cases[] = {{{600, 600}, 4961, 7016}, {{300, 150}, 2480, 1754}, {{0, 0}, 10000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi.width);
    RecordingRenderer printer(graphics::OutputDeviceType::Printer);
    printer.SetDpi(c.dpi);
    page.SetWorld(printer);
    const WorldMapping mapping = printer.GetWorldMapping();
    EXPECT_EQ(mapping.windowExtX, 10500);
    EXPECT_EQ(mapping.windowExtY, 14850);
    EXPECT_EQ(mapping.viewportExtX, c.viewportX);
    EXPECT_EQ(mapping.viewportExtY, c.viewportY);
    EXPECT_EQ(mapping.windowOrgX, 0);
    EXPECT_FALSE(mapping.identity);
  }
}

TEST_F(PageWindowViewTest, MetafileExtentsComeFromThePageOrFromTheConfiguredMillimetres) {
  PageWindow& page = Make(800, 600);
  struct Case {
    int sizeMethod;
    geom::Size<int> pageUnits;
    int extX;
    int extY;
  };
  const Case cases[] = {
      {2, {10500, 14850}, 10500, 14850},  // A4 from the page: 210 by 297 mm
      {3, {10525, 14830}, 10550, 14850},  // 210.5 and 296.6 mm round to 211 and 297
      {0, {10500, 14850}, 5000, 2500},    // the configured 100 by 50 mm
  };
  // These stay set for every case, so the first two also show that methods 2 and 3 ignore them.
  // Extents are millimetres times 50: 211 gives 10550 and the configured 100 gives 5000.
  context.config->SetInt("MetaFile.PageSizeMM.x", 100);
  context.config->SetInt("MetaFile.PageSizeMM.y", 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeMethod);
    context.config->SetInt("MetaFile.SizeMethod", c.sizeMethod);
    // The reload has to follow the change of the size method and precede SetWorld, so that the
    // mapping is made with this case's method.
    context.ReloadControlFlags();
    pageSize.SetSize(c.pageUnits);
    RecordingRenderer metafile(graphics::OutputDeviceType::Metafile);
    page.SetWorld(metafile);
    const WorldMapping mapping = metafile.GetWorldMapping();
    EXPECT_EQ(mapping.windowExtX, c.extX);
    EXPECT_EQ(mapping.windowExtY, c.extY);
    EXPECT_EQ(mapping.viewportExtX, 0);
    EXPECT_EQ(mapping.viewportExtY, 0);
  }
}

TEST_F(PageWindowViewTest, ScreenWorldSetsPixelUnitsAndTheZoomedPageAsScrollRanges) {
  PageWindow& page = Make(800, 600);
  // Before the first screen mapping the scroller counts whole pages.
  EXPECT_EQ(peer->scroller.xUnit, 10500);
  EXPECT_EQ(peer->scroller.yRange, 14850);
  EXPECT_TRUE(peer->scroller.options);

  // Setting the world on a screen renderer also changes the scroller: its unit drops from a whole
  // page to one pixel.
  page.SetWorld(immediate);
  EXPECT_EQ(immediate.GetWorldMapping(), page.GetPageMapping());
  EXPECT_EQ(peer->scroller.xUnit, 1);
  EXPECT_EQ(peer->scroller.xRange, 10500);
  EXPECT_EQ(peer->scroller.yRange, 14850);
  // The range is the full zoomed page, without taking off the client's 800 by 600: 10500 * 0.5 =
  // 5250 and 14850 * 0.5 = 7425.
  page.ApplyZoom(0.5);
  page.UpdateScrollRanges();
  EXPECT_EQ(peer->scroller.xRange, 5250);
  EXPECT_EQ(peer->scroller.yRange, 7425);

  // No client area: no ranges.
  Resize(0, 600);
  // A width of 0 is enough to clear both ranges, although the height is still 600.
  page.UpdateScrollRanges();
  EXPECT_EQ(peer->scroller.xRange, 0);
  EXPECT_EQ(peer->scroller.yRange, 0);
}

TEST_F(PageWindowViewTest, RunGateIsOnUnlessTheVariableIsSetAndDoesNotStartWithZero) {
  struct Case {
    const char* value;
    bool gateOn;
    // Text to look for within the log line. The unset and "1" rows also check that the line
    // reports the value that was read; the others check only the verb.
    const char* shown;
  };
  const Case cases[] = {
      {nullptr, true, "refuses a paint while a run is in flight (QV_NO_RUN_GATE=(unset))"},
      {"", true, "refuses"},
      {"0", true, "refuses"},
      {"0yes", true, "refuses"},
      {"1", false, "run gate: the page window ALLOWS a paint while a run is in flight (QV_NO_RUN_GATE=1)"},
      {"yes", false, "ALLOWS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    // Only the first character counts, which is why "0yes" keeps the gate on just as "0" does.
    const RunGateSetting setting = ReadRunGateSetting(c.value);
    EXPECT_EQ(setting.gateOn, c.gateOn);
    EXPECT_NE(setting.logLine.find(c.shown), std::string::npos) << setting.logLine;
  }
}

TEST_F(PageWindowViewTest, NothingIsPaintedOrDrawnWhileARunIsInFlightAndThePageRepaintsAfterIt) {
  // With the gate off in the environment the paint below would go through, so the expectations
  // hold only when it is on.
  if (!ReadRunGateSetting(std::getenv("QV_NO_RUN_GATE")).gateOn) GTEST_SKIP() << "the run gate is switched off";
  PageWindow& page = Make(800, 600);
  // Drops any repaint requested during set-up, so that the counts below belong to the run alone.
  peer->invalidated.clear();
  // The flag is static and outlives this window, so it must be cleared again before the test ends;
  // the ASSERT that can leave early comes after that.
  PageWindow::SetSongRunInFlight(true);
  RecordingRenderer screen;
  page.Paint(screen, {0, 0, 800, 600});
  EXPECT_TRUE(screen.Calls().empty());
  EXPECT_EQ(page.LogicalToDevice({100, 200}), (geom::Point<int>{100, 200}));
  page.InvalidateLogicalRect({0, 0, 100, 100});
  EXPECT_TRUE(immediate.Calls().empty());
  EXPECT_TRUE(peer->invalidated.empty());

  // The end of the run may come from the run's own thread: it posts, and the
  // window repaints all of itself on its own thread.
  PageWindow::SetSongRunInFlight(false);
  EXPECT_FALSE(PageWindow::SongRunInFlight());
  EXPECT_TRUE(peer->invalidated.empty());
  peer->PumpMessages();
  ASSERT_EQ(peer->invalidated.size(), 1u);
  // An empty rectangle stands for the whole window. It is the only entry: the rectangle
  // invalidated during the run was dropped, not queued for later.
  EXPECT_EQ(peer->invalidated.front(), (geom::Rect<int>{}));
}

TEST_F(PageWindowViewTest, SelectionBoundsReportWhetherTheyChanged) {
  PageWindow& page = Make(800, 600);
  // A new window has no selection, so setting none is no change.
  EXPECT_FALSE(page.SetSelectionBounds({}, false));
  EXPECT_TRUE(page.SetSelectionBounds({1, 2, 3, 4}, true));
  EXPECT_FALSE(page.SetSelectionBounds({1, 2, 3, 4}, true));
  EXPECT_TRUE(page.SetSelectionBounds({1, 2, 3, 5}, true));
  // The flag counts by itself: the same bounds with the selection gone are a change. Once there is
  // no selection the bounds are ignored, so the different rectangle in the next call changes
  // nothing.
  EXPECT_TRUE(page.SetSelectionBounds({1, 2, 3, 5}, false));
  EXPECT_FALSE(page.SetSelectionBounds({9, 9, 9, 9}, false));
}

}  // namespace
}  // namespace qv::test
