// What one repaint of a main window with panes costs: the main window never
// paints under its panes, windows that draw only fills and bitmaps paint
// through the plain drawing instead of the screen renderer, and a window
// that asks its peer to keep a copy of its last paint is repainted from the
// copy, with the same pixels and without its Paint, until something that may
// change what it shows makes the next paint call Paint again. Nothing
// painted through the stand-in renderer of the Direct2D warm-up is kept.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "qvwin32/d2drenderer.h"
#include "qvwin32/d2dwarmup.h"
#include "qvwin32/gdicanvas.h"
#include "qvwin32/window/win32windowfactory.h"
#include "qvwin32/window/window_renderer.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/qvwin32/test_window.h"
#include "tests/support/log_capture.h"

namespace {

using qv::WindowParams;
using qv::test::TestSurface;
using qv::test::TestWindow;
using qv::test::WindowLog;
using qv::win::WindowSurface;

TEST(WindowPaintingCostTest, TopLevelWindowsClipTheirPanesAndPlainWindowsPaintPlainly) {
  qv::test::RecordingWindowRenderer renderer;
  std::unique_ptr<qv::IWindowFactory> factory = qv::win::CreateWindowFactory();
  auto log = std::make_shared<WindowLog>();
  WindowParams frameParams;
  frameParams.name = "Painting cost";
  frameParams.frameKind = 1;
  frameParams.plainPainting = true;
  auto* frame = new TestWindow(log, frameParams);
  factory->CreateTopLevelWindow(*frame, {100, 50, 500, 350});
  HWND main = frame->Handle();
  EXPECT_NE(::GetWindowLongPtrA(main, GWL_STYLE) & WS_CLIPCHILDREN, 0);

  // A pane drawn through the screen renderer, and below it a button that
  // draws only a bitmap.
  RECT client{};
  ::GetClientRect(main, &client);
  auto paneLog = std::make_shared<WindowLog>();
  WindowParams paneParams;
  paneParams.childId = 5;
  paneParams.border = false;
  auto* pane = new TestWindow(paneLog, paneParams);
  factory->CreateChildWindow(*pane, *frame, {0, 0, client.right, client.bottom - 30});
  WindowParams buttonParams = paneParams;
  buttonParams.childId = 6;
  buttonParams.plainPainting = true;
  auto* button = new TestWindow(paneLog, buttonParams);
  factory->CreateChildWindow(*button, *frame, {0, client.bottom - 30, 30, client.bottom});
  ::ShowWindow(main, SW_SHOWNOACTIVATE);
  qv::test::PumpPending();

  renderer.surfaces.clear();
  ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  qv::test::PumpPending();
  const auto count = [&renderer](WindowSurface surface) {
    return std::count(renderer.surfaces.begin(), renderer.surfaces.end(), surface);
  };
  EXPECT_EQ(count(WindowSurface::Paint), 1) << "the pane, once";
  EXPECT_GE(count(WindowSurface::PlainPaint), 1) << "the button";
  EXPECT_EQ(count(WindowSurface::Paint) + count(WindowSurface::PlainPaint),
            static_cast<std::ptrdiff_t>(renderer.surfaces.size()));
  ::DestroyWindow(main);
  qv::test::PumpPending();
}

// The main window sizes its panes before it is first shown, while no pane is
// on screen: a pane shown in it is shown all the same, so the showing of the
// main window does not move and repaint every pane again.
TEST(WindowPaintingCostTest, APaneShownInAMainWindowNotShownYetIsShownThoughNotOnScreen) {
  std::unique_ptr<qv::IWindowFactory> factory = qv::win::CreateWindowFactory();
  auto log = std::make_shared<WindowLog>();
  WindowParams frameParams;
  frameParams.name = "Shown panes";
  frameParams.frameKind = 1;
  auto* frame = new TestWindow(log, frameParams);
  factory->CreateTopLevelWindow(*frame, {100, 50, 500, 350});
  HWND main = frame->Handle();
  ::ShowWindow(main, SW_HIDE);
  WindowParams paneParams;
  paneParams.childId = 5;
  auto* pane = new TestWindow(log, paneParams);
  factory->CreateChildWindow(*pane, *frame, {0, 0, 100, 30});
  qv::IWindowPeer* peer = pane->GetPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_TRUE(peer->IsShown());
  EXPECT_FALSE(peer->IsVisible());
  EXPECT_FALSE(frame->GetPeer()->IsShown());

  ::ShowWindow(main, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(peer->IsShown());
  EXPECT_TRUE(peer->IsVisible());
  peer->Hide();
  EXPECT_FALSE(peer->IsShown());
  EXPECT_FALSE(peer->IsVisible());
  ::DestroyWindow(main);
  qv::test::PumpPending();
}

constexpr int kPaneWidth = 160;
constexpr int kPaneHeight = 40;

// Draws what the screen renderer smooths: a slanted line, a filled triangle
// and a text, over a fill.
class SmoothDrawingWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  void Paint(qv::graphics::IRenderer& renderer, const Rect& updateRect) override {
    TestWindow::Paint(renderer, updateRect);
    renderer.FillRect({0, 0, kPaneWidth, kPaneHeight}, qv::Colour(0xFFF0E8D0));
    qv::graphics::Pen pen;
    pen.colour = qv::Colour(0xFF203070);
    pen.width = 1.5f;
    renderer.Line({2, 38}, {60, 3}, pen);
    pen.fill = true;
    pen.fillColour = qv::Colour(0xFF902020);
    renderer.Polygon({{70, 35}, {90, 5}, {100, 30}}, pen);
    qv::graphics::FontSpec font;
    font.face = qv::test::kTextFont;
    font.size = 14.0f;
    renderer.DrawText("1:2:040", {104, 12}, font, qv::Colour(0xFF000000), qv::graphics::TextAlign::TopLeft);
  }
};

class LastPaintCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv::test::SetUpDrawingEnvironment());
    // As the program's: Direct2D for paints, the GDI canvas for the rest and
    // for paints while Direct2D warms up.
    qv::win::SetWindowRendererFactory(
        [this](HDC dc, WindowSurface surface, const RECT*) -> std::unique_ptr<qv::graphics::IRenderer> {
          surfaces.push_back(surface);
          if (surface == WindowSurface::Paint && !qv::win::D2DWarmingUp()) {
            return std::make_unique<qv::win::D2DRenderer>(dc, 1);
          }
          return std::make_unique<qv::win::GdiCanvas>(dc);
        });
    factory = qv::win::CreateWindowFactory();
    WindowParams frameParams;
    frameParams.name = "Last paint";
    frameParams.frameKind = 1;
    frameParams.plainPainting = true;
    frame = new TestWindow(frameLog, frameParams);
    factory->CreateTopLevelWindow(*frame, {100, 50, 400, 250});
    WindowParams paneParams;
    paneParams.name = "Kept";
    paneParams.childId = 5;
    paneParams.border = false;
    paneParams.keepLastPaint = true;
    kept = new SmoothDrawingWindow(keptLog, paneParams);
    factory->CreateChildWindow(*kept, *frame, {0, 0, kPaneWidth, kPaneHeight});
    paneParams.name = "Plain";
    paneParams.childId = 6;
    paneParams.keepLastPaint = false;
    plain = new SmoothDrawingWindow(plainLog, paneParams);
    factory->CreateChildWindow(*plain, *frame, {0, 60, kPaneWidth, 60 + kPaneHeight});
    ::ShowWindow(frame->Handle(), SW_SHOWNOACTIVATE);
    Expose();
  }

  void TearDown() override {
    qv::win::detail::SetD2DWarmingUp(false);
    if (frame != nullptr) {
      ::DestroyWindow(frame->Handle());
      qv::test::PumpPending();
    }
    qv::win::SetWindowRendererFactory({});
  }

  // What the system does when a window over the main window goes away.
  void Expose() {
    ::RedrawWindow(frame->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qv::test::PumpPending();
  }

  // The paints since the last call.
  static int TakePaints(WindowLog& log) {
    const auto paints = std::count(log.calls.begin(), log.calls.end(), "Paint");
    log.calls.clear();
    return static_cast<int>(paints);
  }

  // The pane's pixels on the screen.
  static std::unique_ptr<TestSurface> Screen(TestWindow& pane) {
    auto surface = std::make_unique<TestSurface>(kPaneWidth, kPaneHeight);
    HDC dc = ::GetDC(pane.Handle());
    ::BitBlt(surface->Dc(), 0, 0, kPaneWidth, kPaneHeight, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(pane.Handle(), dc);
    return surface;
  }

  static int CountDifferences(const TestSurface& a, const TestSurface& b) {
    int differences = 0;
    for (int y = 0; y < kPaneHeight; ++y) {
      for (int x = 0; x < kPaneWidth; ++x) {
        differences += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
      }
    }
    return differences;
  }

  std::vector<WindowSurface> surfaces;
  std::unique_ptr<qv::IWindowFactory> factory;
  std::shared_ptr<WindowLog> frameLog = std::make_shared<WindowLog>();
  std::shared_ptr<WindowLog> keptLog = std::make_shared<WindowLog>();
  std::shared_ptr<WindowLog> plainLog = std::make_shared<WindowLog>();
  TestWindow* frame = nullptr;
  SmoothDrawingWindow* kept = nullptr;
  SmoothDrawingWindow* plain = nullptr;
};

TEST_F(LastPaintCopyTest, AnExposeRepaintsAKeptWindowFromItsCopyWithTheSamePixels) {
  EXPECT_EQ(TakePaints(*keptLog), 1) << "the first paint draws the copy";
  EXPECT_EQ(keptLog->lastPaint, (geom::Rect<int>{0, 0, kPaneWidth, kPaneHeight}));
  const auto first = Screen(*kept);
  TakePaints(*plainLog);

  qv::test::LogCapture log;
  surfaces.clear();
  Expose();
  Expose();
  EXPECT_EQ(TakePaints(*keptLog), 0);
  EXPECT_EQ(TakePaints(*plainLog), 2) << "a window without the flag paints every time";
  EXPECT_EQ(std::count(surfaces.begin(), surfaces.end(), WindowSurface::Paint), 2) << "the plain pane's alone";
  EXPECT_EQ(log.Find("Kept painted 160x40 in").size(), 2U) << "each paint from the copy is logged as a paint";

  const auto second = Screen(*kept);
  EXPECT_EQ(second->Pixel(150, 38), 0xF0E8D0U) << "the fill, read back from the screen";
  EXPECT_EQ(CountDifferences(*first, *second), 0);
  // The copy went through a memory bitmap: the same pixels as a window
  // painting the same drawing on the screen.
  EXPECT_EQ(CountDifferences(*second, *Screen(*plain)), 0);
}

TEST_F(LastPaintCopyTest, WhatMayChangeTheWindowMakesTheNextPaintCallPaint) {
  qv::IWindowPeer& peer = *kept->GetPeer();
  qv::WindowOverlay box;
  box.box = {1, 1, 9, 9};
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases{
      {"an invalidation of all", [&] { peer.Invalidate({}); }},
      {"an invalidation of a part", [&] { peer.Invalidate({2, 2, 6, 6}); }},
      {"an invalidation over the picture", [&] { peer.InvalidateOver({2, 2, 6, 6}); }},
      {"a new size", [&] { peer.Move({0, 0, kPaneWidth, kPaneHeight - 2}); }},
      {"the old size again", [&] { peer.Move({0, 0, kPaneWidth, kPaneHeight}); }},
      {"a drawing outside painting", [&] { peer.DrawNow([](qv::graphics::IRenderer&) {}); }},
      {"an overlay", [&] { peer.AddOverlay(box); }},
      {"the overlay gone", [&] { peer.SetOverlays({}); }},
      {"the main window's frame redrawn",
       [&] {
         frame->GetPeer()->RedrawFrame();
         qv::test::PumpPending();
       }},
  };
  for (const Case& c : cases) {
    TakePaints(*keptLog);
    c.change();
    Expose();
    EXPECT_EQ(TakePaints(*keptLog), 1) << c.what;
    EXPECT_EQ(keptLog->lastPaint, peer.GetClientRect()) << c.what << ": the whole client area";
    Expose();
    EXPECT_EQ(TakePaints(*keptLog), 0) << c.what << ": kept again";
  }
}

TEST_F(LastPaintCopyTest, NothingPaintedWhileDirect2DWarmsUpIsKept) {
  qv::win::detail::SetD2DWarmingUp(true);
  Expose();
  TakePaints(*keptLog);
  Expose();
  EXPECT_EQ(TakePaints(*keptLog), 1);
  // The end of the warm-up repaints the windows without their peers.
  qv::win::detail::SetD2DWarmingUp(false);
  ::RedrawWindow(frame->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  qv::test::PumpPending();
  EXPECT_EQ(TakePaints(*keptLog), 1);
  Expose();
  EXPECT_EQ(TakePaints(*keptLog), 0);
}

}  // namespace
