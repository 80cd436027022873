// The copy of a child window's scroll bars: it stands for the system's
// drawing only while the bars are as copied and nothing transient shows,
// and a window peer repainted after its bars changed shows what a new
// window in the same state shows.

#include "qvwin32/window/nonclient_copy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"

namespace {

using qv::win::NonClientCopy;

// The pixels of the window's whole area as the screen shows them.
std::vector<COLORREF> WindowPixels(HWND window) {
  // Pending paint messages are handled first and GDI's batch is flushed, or the pixels could be
  // those from before the last change.
  qv::test::PumpPending();
  ::GdiFlush();
  RECT outer{};
  ::GetWindowRect(window, &outer);
  std::vector<COLORREF> pixels;
  // A window DC covers the frame and the scroll bars as well as the client area, and its origin is
  // the window's corner, so the loops run from 0 to the outer size.
  HDC dc = ::GetWindowDC(window);
  for (int y = 0; y < outer.bottom - outer.top; ++y) {
    for (int x = 0; x < outer.right - outer.left; ++x) {
      pixels.push_back(::GetPixel(dc, x, y));
    }
  }
  ::ReleaseDC(window, dc);
  return pixels;
}

// The range is fixed at 0 to 99. The system keeps a position no higher than 99 - page + 1, so with
// a page of 20 the limit is 80 and the 10, 40 and 60 used here stand as given.
void SetBar(HWND window, int bar, int position, int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = static_cast<UINT>(page);
  info.nPos = position;
  ::SetScrollInfo(window, bar, &info, TRUE);
}

// Scrolls the vertical bar's rectangle over with red, as a window over it
// would have left it.
void Spoil(HWND window) {
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof(bar);
  ::GetScrollBarInfo(window, OBJID_VSCROLL, &bar);
  RECT outer{};
  ::GetWindowRect(window, &outer);
  // GetScrollBarInfo gives screen coordinates while the window DC counts from the window's corner,
  // so the rectangle is shifted by that corner before it is filled.
  RECT spoilt = bar.rcScrollBar;
  ::OffsetRect(&spoilt, -outer.left, -outer.top);
  HDC dc = ::GetWindowDC(window);
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(dc, &spoilt, red);
  ::DeleteObject(red);
  ::ReleaseDC(window, dc);
}

class NonClientCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cursor away from the windows: a bar under it may be drawn hot.
    ::SetCursorPos(0, 0);
    // WS_CLIPCHILDREN keeps the parent's own painting off the child, whose pixels are compared.
    m_parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 200, 150, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_parent, nullptr);
    m_window = MakeChild();
  }
  // Destroying the parent destroys its children too, so they need no call of their own.
  void TearDown() override {
    ::DestroyWindow(m_parent);
    qv::test::PumpPending();
  }
  // Each child starts from the same bars, vertical at 10 with a page of 20 and horizontal at 0
  // with a page of 50, and is fully drawn before it is returned, so a copy can be kept from it at
  // once.
  HWND MakeChild() {
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 10, 10, 300,
                                   200, m_parent, nullptr, nullptr, nullptr);
    SetBar(child, SB_VERT, 10, 20);
    SetBar(child, SB_HORZ, 0, 50);
    Redraw(child);
    return child;
  }
  // RDW_FRAME is what includes the scroll bars; without it only the client area would be drawn
  // again.
  static void Redraw(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    qv::test::PumpPending();
  }

  HWND m_parent = nullptr;
  HWND m_window = nullptr;
};

TEST_F(NonClientCopyTest, TheCopyRedrawsTheBarsAsTheyWereWhileNothingInThemChanged) {
  NonClientCopy copy;
  // The 1 in place of a region stands for the whole frame, as in WM_NCPAINT. The last argument is
  // the border's colour.
  EXPECT_FALSE(copy.Paint(m_window, 1, 0)) << "nothing kept yet";
  const std::vector<COLORREF> drawn = WindowPixels(m_window);
  copy.Keep(m_window, 1, 0);
  ASSERT_TRUE(copy.IsKept());
  Spoil(m_window);
  // Makes sure the red really shows; otherwise the comparison after Paint would hold even if Paint
  // drew nothing.
  ASSERT_NE(WindowPixels(m_window), drawn);
  EXPECT_TRUE(copy.Paint(m_window, 1, 0));
  EXPECT_EQ(WindowPixels(m_window), drawn);

  // Moved without a change of size: the same bars.
  ::SetWindowPos(m_window, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  qv::test::PumpPending();
  Spoil(m_window);
  EXPECT_TRUE(copy.Paint(m_window, 1, 0));
  EXPECT_EQ(WindowPixels(m_window), drawn);

  // Only the area asked for is drawn.
  Spoil(m_window);
  RECT outer{};
  ::GetWindowRect(m_window, &outer);
  // One pixel at the window's top left corner, in screen coordinates. The vertical bar lies
  // outside it, so Paint succeeds and yet the red must stay.
  HRGN corner = ::CreateRectRgn(outer.left, outer.top, outer.left + 1, outer.top + 1);
  EXPECT_TRUE(copy.Paint(m_window, reinterpret_cast<WPARAM>(corner), 0));
  ::DeleteObject(corner);
  EXPECT_NE(WindowPixels(m_window), drawn);

  // The copy was kept with the colour 0, so it cannot stand for a frame drawn with another.
  EXPECT_FALSE(copy.Paint(m_window, 1, 0x123456)) << "a border of another colour";
  copy.Discard();
  EXPECT_FALSE(copy.Paint(m_window, 1, 0));
}

TEST_F(NonClientCopyTest, AnyChangeToTheBarsOrATransientStateLeavesTheDrawingToTheSystem) {
  struct Case {
    std::string what;
    std::function<void(HWND)> change;
  };
  // The first five change the bars themselves. The last two leave them as they are, but during a
  // capture or with the cursor on a bar the system may draw them pressed or hot, which the copy
  // does not show.
  const std::vector<Case> cases{
      {"thumb moved", [](HWND w) { SetBar(w, SB_VERT, 40, 20); }},
      {"page size changed", [](HWND w) { SetBar(w, SB_HORZ, 0, 30); }},
      {"bar hidden", [](HWND w) { ::ShowScrollBar(w, SB_HORZ, FALSE); }},
      {"resized", [](HWND w) { ::SetWindowPos(w, nullptr, 0, 0, 280, 200, SWP_NOMOVE | SWP_NOZORDER); }},
      {"arrow disabled", [](HWND w) { ::EnableScrollBar(w, SB_VERT, ESB_DISABLE_UP); }},
      {"mouse captured", [](HWND w) { ::SetCapture(w); }},
      {"cursor on a bar",
       [](HWND w) {
         // The cursor goes two pixels inside the bar's left edge and halfway down, well within the
         // bar.
         SCROLLBARINFO bar{};
         bar.cbSize = sizeof(bar);
         ::GetScrollBarInfo(w, OBJID_VSCROLL, &bar);
         ::SetCursorPos(bar.rcScrollBar.left + 2, (bar.rcScrollBar.top + bar.rcScrollBar.bottom) / 2);
       }},
  };
  // Each case has its own window and copy, and afterwards the capture is released and the cursor
  // moved away. Left in place, either could make the next case's Paint refuse for the wrong
  // reason.
  for (const Case& c : cases) {
    HWND window = MakeChild();
    NonClientCopy copy;
    copy.Keep(window, 1, 0);
    ASSERT_TRUE(copy.IsKept()) << c.what;
    c.change(window);
    qv::test::PumpPending();
    EXPECT_FALSE(copy.Paint(window, 1, 0)) << c.what;
    ::ReleaseCapture();
    ::SetCursorPos(0, 0);
    ::DestroyWindow(window);
  }
}

TEST_F(NonClientCopyTest, NothingIsKeptOfAPartialDrawingOrOfBarsAnotherWindowCovers) {
  RECT outer{};
  ::GetWindowRect(m_window, &outer);
  NonClientCopy copy;
  // Only a drawing of the whole frame may be kept. With a region of 50 by 50 pixels the rest of
  // the bars might hold anything.
  HRGN part = ::CreateRectRgn(outer.left, outer.top, outer.left + 50, outer.top + 50);
  copy.Keep(m_window, reinterpret_cast<WPARAM>(part), 0);
  ::DeleteObject(part);
  EXPECT_FALSE(copy.IsKept()) << "a drawing of part of the bars";

  // A sibling over the vertical bar: reading the bar back would read it.
  HWND over = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 290, 50, 40, 40, m_parent, nullptr, nullptr,
                                nullptr);
  ::SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowLongPtrW(m_window, GWL_STYLE, ::GetWindowLongPtrW(m_window, GWL_STYLE) | WS_CLIPSIBLINGS);
  // The window spans 10 to 310 across its parent and the sibling 290 to 330, so it lies over the
  // vertical bar at the right end. The pending messages are handled first so that it is really on
  // the screen when Keep looks.
  qv::test::PumpPending();
  copy.Keep(m_window, 1, 0);
  EXPECT_FALSE(copy.IsKept()) << "a covered bar";
  ::DestroyWindow(over);
}

TEST(NonClientCopyPeerTest, AnExposeAfterTheBarsChangedShowsWhatANewWindowInThatStateShows) {
  ::SetCursorPos(0, 0);
  std::unique_ptr<qv::IWindowFactory> factory = qv::win::CreateWindowFactory();
  auto log = std::make_shared<qv::test::WindowLog>();
  qv::WindowParams frameParams;
  frameParams.frameKind = 1;
  auto* frame = new qv::test::TestWindow(log, frameParams);
  factory->CreateTopLevelWindow(*frame, {150, 100, 650, 500});
  ::ShowWindow(frame->Handle(), SW_SHOWNOACTIVATE);
  qv::WindowParams paneParams;
  paneParams.border = false;
  paneParams.hasHScroll = true;
  paneParams.hasVScroll = true;
  // Both panes get the same rectangle and differ only in their id, so their pixels can be compared
  // one by one.
  const auto makePane = [&](int id) {
    qv::WindowParams params = paneParams;
    params.childId = id;
    auto* pane = new qv::test::TestWindow(log, params);
    factory->CreateChildWindow(*pane, *frame, {10, 10, 310, 210});
    return pane->Handle();
  };
  const auto expose = [&] {
    ::RedrawWindow(frame->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qv::test::PumpPending();
  };
  HWND pane = makePane(1);
  SetBar(pane, SB_VERT, 10, 20);
  // The first expose lets the system draw the bars, which gives the pane something to copy.
  expose();
  expose();  // from the copy now
  // This makes the copy stale. A pane that still used it would show the thumb at 10 and not at 60.
  SetBar(pane, SB_VERT, 60, 20);
  expose();
  // Read before the pane is destroyed, as the new one takes its place on the screen.
  const std::vector<COLORREF> shown = WindowPixels(pane);
  ::DestroyWindow(pane);
  HWND fresh = makePane(2);
  // The new pane is given the final position before its first expose, so no earlier state of its
  // bars was painted by an expose.
  SetBar(fresh, SB_VERT, 60, 20);
  expose();
  EXPECT_EQ(WindowPixels(fresh), shown);
  ::DestroyWindow(frame->Handle());
  qv::test::PumpPending();
}

}  // namespace
