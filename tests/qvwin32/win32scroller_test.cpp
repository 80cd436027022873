/*
 * Checks the scroller in two ways: its arithmetic and stored values without a window, then its
 * effect on a real child window with native scroll bars. A request goes through the scroller,
 * which clamps the position, moves or repaints the contents and brings the native bar into line
 * when the window paints. The tests therefore compare three things: the stored position, the thumb
 * position Windows reports, and the height of the last painted area in the shared log.
 */
#include "qvwin32/window/win32scroller.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/window/iscroller.h"
#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"

namespace {

using qv::ScrollCode;
using qv::win::Win32Scroller;

TEST(Win32ScrollerRulesTest, PositionsClampToRangeLessPageAndPagesFollowTheClient) {
  struct Clamp {
    int position, range, page, stored;
  };
  // The highest position is range less page: 200 in a range of 100 with page 10 becomes 90. With
  // range 5 and page 10 that limit would be -5, so the result is held at 0.
  const Clamp clamps[] = {{200, 100, 10, 90}, {-5, 100, 10, 0}, {50, 100, 10, 50}, {90, 100, 10, 90},
                          {3, 5, 10, 0},      {-3, 5, 10, 0},   {0, 0, 1, 0}};
  for (const Clamp& c : clamps) {
    EXPECT_EQ(Win32Scroller::ClampPosition(c.position, c.range, c.page), c.stored)
        << c.position << " in " << c.range << " page " << c.page;
  }
  struct Page {
    int client, unit, oldPage, page;
  };
  // A page is (client + 1) / unit - 1, but at least 1: 101 with unit 10 gives 102 / 10 - 1 = 9,
  // and 5 gives 1. An empty client area or a unit of zero or less keeps the old page, here 7.
  const Page pages[] = {{101, 10, 1, 9}, {5, 10, 1, 1}, {400, 1, 1, 400}, {0, 10, 7, 7}, {100, 0, 7, 7}, {100, -2, 7, 7}};
  for (const Page& p : pages) {
    EXPECT_EQ(Win32Scroller::PageFor(p.client, p.unit, p.oldPage), p.page) << p.client << " / " << p.unit;
  }
}

TEST(Win32ScrollerRulesTest, WithoutAWindowOnlyTheValuesAreStored) {
  Win32Scroller scroller;
  scroller.SetUnitSize(10, 20);
  scroller.SetRange(100, 200);
  scroller.ScrollTo(50, 50);
  EXPECT_EQ(scroller.GetXUnit(), 10);
  EXPECT_EQ(scroller.GetYRange(), 200);
  // Range and units are kept, but a scroll request without a window leaves the position at 0.
  EXPECT_EQ(scroller.GetXPos(), 0);
  EXPECT_EQ(scroller.GetXPage(), 1);
  EXPECT_EQ(scroller.GetXLine(), 1);
  EXPECT_TRUE(scroller.GetOptions());
}

class Win32ScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not deleted here: once created, the native window owns the object, and destroying the parent
    // in TearDown takes the child along.
    m_parent = new qv::test::TestWindow(m_log, FrameParams());
    m_factory->CreateTopLevelWindow(*m_parent, {0, 0, 400, 300});
    qv::WindowParams params;
    params.hasHScroll = true;
    params.hasVScroll = true;
    params.border = false;
    m_child = new qv::test::TestWindow(m_log, params);
    m_factory->CreateChildWindow(*m_child, *m_parent, {0, 0, 200, 150});
    // The peer exists only after the factory has created the child, so the scroller can't be
    // fetched earlier.
    m_scroller = m_child->GetPeer()->GetScroller();
  }

  void TearDown() override {
    ::DestroyWindow(m_parent->Handle());
    qv::test::PumpPending();
  }

  static qv::WindowParams FrameParams() {
    qv::WindowParams params;
    params.frameKind = 1;
    return params;
  }

  // The thumb position as Windows holds it, which can lag behind the scroller's stored one.
  int BarPosition(int bar) const { return ::GetScrollPos(m_child->Handle(), bar); }

  std::shared_ptr<qv::test::WindowLog> m_log = std::make_shared<qv::test::WindowLog>();
  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  qv::test::TestWindow* m_parent = nullptr;
  qv::test::TestWindow* m_child = nullptr;
  qv::IScroller* m_scroller = nullptr;
};

TEST_F(Win32ScrollerTest, RequestsMoveThePositionInLinesPagesAndEnds) {
  RECT client{};
  ::GetClientRect(m_child->Handle(), &client);
  m_scroller->SetUnitSize(10, 10);
  // The client size is read back because the scroll bars take a share of the 200 by 150 that
  // varies with system settings.
  EXPECT_EQ(m_scroller->GetXPage(), (client.right + 1) / 10 - 1);
  EXPECT_EQ(m_scroller->GetYPage(), (client.bottom + 1) / 10 - 1);
  const int yPage = m_scroller->GetYPage();
  m_scroller->SetRange(100, 100);
  m_scroller->ScrollTo(200, 0);
  EXPECT_EQ(m_scroller->GetXPos(), 100 - m_scroller->GetXPage());
  m_scroller->ScrollTo(-5, 0);
  EXPECT_EQ(m_scroller->GetXPos(), 0);
  struct Step {
    ScrollCode code;
    int expected;
  };
  // The steps build on each other: 0, one line to 1, a page to 1 + yPage, a line back to yPage, a
  // page back to 0. Bottom stops at range less page, and EndScroll moves nothing.
  const Step steps[] = {{ScrollCode::LineDown, 1},         {ScrollCode::PageDown, 1 + yPage},
                        {ScrollCode::LineUp, yPage},       {ScrollCode::PageUp, 0},
                        {ScrollCode::Bottom, 100 - yPage}, {ScrollCode::EndScroll, 100 - yPage},
                        {ScrollCode::Top, 0}};
  for (const Step& step : steps) {
    // Through the window procedure: the scroller acts before the window hears.
    ::SendMessageA(m_child->Handle(), WM_VSCROLL, MAKEWPARAM(static_cast<int>(step.code), 0), 0);
    EXPECT_EQ(m_scroller->GetYPos(), step.expected) << static_cast<int>(step.code);
    EXPECT_EQ(BarPosition(SB_VERT), step.expected) << "the bar follows after the paint";
  }
}

TEST_F(Win32ScrollerTest, ARangeBelowTwoGivesTheBarsNothingToScroll) {
  // A range of 1 must give the same empty bar limits, 0 to 0, as no range at all.
  m_scroller->SetRange(1, 0);
  int minimum = -1;
  int maximum = -1;
  ::GetScrollRange(m_child->Handle(), SB_HORZ, &minimum, &maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 0);
}

TEST_F(Win32ScrollerTest, StoringAPositionMovesOnlyTheThumbAtTheNextPaint) {
  m_scroller->SetUnitSize(1, 1);
  m_scroller->SetRange(1000, 1000);
  m_scroller->SetXPos(50);
  // SetXPos has stored 50 by now, but the native thumb moves only when the window paints.
  EXPECT_EQ(BarPosition(SB_HORZ), 0);
  ::InvalidateRect(m_child->Handle(), nullptr, FALSE);
  ::UpdateWindow(m_child->Handle());
  EXPECT_EQ(BarPosition(SB_HORZ), 50);
}

TEST_F(Win32ScrollerTest, WithoutAlwaysBlitAPageLongMoveRepaintsEverythingAndAShortOneScrolls) {
  qv::test::RecordingWindowRenderer renderer;
  m_scroller->SetUnitSize(10, 10);
  m_scroller->SetRange(100, 100);
  ::UpdateWindow(m_child->Handle());
  RECT client{};
  ::GetClientRect(m_child->Handle(), &client);
  for (const bool alwaysBlit : {true, false}) {
    // Each round starts from the top with nothing left to paint, so lastPaint describes the move
    // being measured.
    m_scroller->ScrollTo(0, 0);
    ::UpdateWindow(m_child->Handle());
    m_scroller->SetOptions(alwaysBlit);
    EXPECT_EQ(m_scroller->GetOptions(), alwaysBlit);
    // One unit: the contents move and only the uncovered strip is painted.
    m_scroller->ScrollTo(0, 1);
    // One row is 10 pixels high, so a strip of that height is uncovered under either setting.
    EXPECT_EQ(m_log->lastPaint.bottom - m_log->lastPaint.top, 10) << alwaysBlit;
    // Exactly one page.
    m_scroller->ScrollTo(0, 1 + m_scroller->GetYPage());
    // The move was from row 1 to 1 + page. With a client height of 133, say, a page is 134 / 10 -
    // 1 = 12 rows, so blitting paints a strip of 120, which is less than the client. Without the
    // option a move this long repaints the full height.
    const int painted = m_log->lastPaint.bottom - m_log->lastPaint.top;
    if (alwaysBlit) {
      EXPECT_LT(painted, client.bottom);
    } else {
      EXPECT_EQ(painted, client.bottom);
    }
  }
}

}  // namespace
