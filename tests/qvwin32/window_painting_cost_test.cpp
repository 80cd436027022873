// What one repaint of a main window with panes costs: the main window never
// paints under its panes, and windows that draw only fills and bitmaps paint
// through the plain drawing instead of the screen renderer.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"

namespace {

using qv::WindowParams;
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

}  // namespace
