// The picture a window peer keeps of its window: which tiles are stale, and
// a real window under Wine that repaints, scrolls and paints the rest while
// idle from it, with the Direct2D renderer painting areas of the picture.

#include "qvwin32/window/kept_picture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvwin32/d2drenderer.h"
#include "qvwin32/gdicanvas.h"
#include "qvwin32/window/win32window.h"
#include "qvwin32/window/win32windowfactory.h"
#include "qvwin32/window/window_renderer.h"
#include "tests/qvwin32/test_window.h"

namespace {

using Area = geom::Rect<int>;
using qv::win::KeptPicture;
using qv::win::StaleTiles;

TEST(StaleTilesTest, TilesGoStaleWhereTouchedAndFreshOnlyWhenWhollyPainted) {
  StaleTiles tiles;
  tiles.Reset({600, 300});  // 3 by 2 tiles, the last column and row short
  EXPECT_EQ(tiles.StaleWithin({0, 0, 600, 300}), (Area{0, 0, 600, 300}));
  tiles.MarkFresh({0, 0, 600, 300});
  EXPECT_FALSE(tiles.AnyStale());
  EXPECT_EQ(tiles.StaleWithin({0, 0, 600, 300}), (Area{}));
  EXPECT_EQ(tiles.NextStaleRow(), (Area{}));

  struct Case {
    Area touched;
    Area stale;  // every stale tile afterwards
  };
  const std::vector<Case> cases{
      {{300, 10, 310, 20}, {256, 0, 512, 256}},
      {{-50, -50, 10, 10}, {0, 0, 256, 256}},        // clipped to the picture
      {{590, 290, 900, 900}, {512, 256, 600, 300}},  // the short corner tile
      {{255, 255, 257, 257}, {0, 0, 512, 300}},      // four tiles at once
      {{700, 0, 800, 100}, {}},                      // beyond the picture
      {{20, 20, 20, 40}, {}},                        // no pixel
  };
  for (const Case& c : cases) {
    tiles.MarkStale(c.touched);
    EXPECT_EQ(tiles.StaleWithin({0, 0, 600, 300}), c.stale) << c.touched.left << "," << c.touched.top;
    tiles.MarkFresh({0, 0, 600, 300});
  }

  // Painting part of a tile leaves it stale: what was not painted must be.
  tiles.MarkStale({0, 0, 600, 300});
  tiles.MarkFresh({0, 0, 500, 300});
  EXPECT_EQ(tiles.StaleWithin({0, 0, 600, 300}), (Area{256, 0, 600, 300}));
  EXPECT_EQ(tiles.NextStaleRow(), (Area{256, 0, 600, 256}));
  tiles.MarkFresh({256, 0, 600, 256});
  EXPECT_EQ(tiles.NextStaleRow(), (Area{256, 256, 600, 300}));
  // Only what meets the area counts.
  EXPECT_EQ(tiles.StaleWithin({0, 0, 200, 300}), (Area{}));
}

TEST(KeptPictureTest, ANewSizeOrKeyMakesItAllStaleAndTooLargeAPictureIsNotKept) {
  KeptPicture picture;
  ASSERT_TRUE(picture.Prepare({300, 200}, 7));
  ASSERT_NE(picture.Dc(), nullptr);
  picture.Tiles().MarkFresh({0, 0, 300, 200});
  ASSERT_TRUE(picture.Prepare({300, 200}, 7));
  EXPECT_FALSE(picture.Tiles().AnyStale());
  ASSERT_TRUE(picture.Prepare({300, 200}, 8));
  EXPECT_TRUE(picture.Tiles().AnyStale());
  picture.Tiles().MarkFresh({0, 0, 300, 200});
  ASSERT_TRUE(picture.Prepare({400, 200}, 8));
  EXPECT_TRUE(picture.Tiles().AnyStale());

  EXPECT_FALSE(picture.Prepare({5000, 5000}, 8));
  EXPECT_FALSE(picture.IsKept());
  EXPECT_FALSE(picture.Prepare({0, 100}, 8));
}

constexpr COLORREF kBands[] = {RGB(200, 30, 30), RGB(30, 160, 30), RGB(30, 30, 200), RGB(220, 200, 40)};

// The picture's colour at a picture pixel: squares of 100 pixels in four
// colours.
COLORREF Cell(int x, int y) { return kBands[(x / 100 + y / 100) % 4]; }

// Paints the picture in those squares; the marks over it are a black square
// at the client's (2, 2).
class PictureWindow : public qv::test::TestWindow {
 public:
  using TestWindow::TestWindow;

  std::optional<qv::KeptPictureLayout> GetKeptPicture() override { return layout; }
  bool PaintPicture(qv::graphics::IRenderer& renderer, const Area& area) override {
    painted.push_back(area);
    if (throws) {
      throw std::runtime_error("picture failed");
    }
    if (!paints) {
      return false;
    }
    for (int row = area.top / 100; row * 100 < area.bottom; ++row) {
      for (int column = area.left / 100; column * 100 < area.right; ++column) {
        const int left = std::max(column * 100, area.left) - area.left;
        const int right = std::min(column * 100 + 100, area.right) - area.left;
        const int top = std::max(row * 100, area.top) - area.top;
        const int bottom = std::min(row * 100 + 100, area.bottom) - area.top;
        renderer.FillRect({left, top, right, bottom}, qv::Colour::FromColorRef(Cell(column * 100, row * 100)));
      }
    }
    return true;
  }
  void PaintOver(qv::graphics::IRenderer& renderer, const Area& /*updateRect*/) override {
    ++overs;
    renderer.FillRect({2, 2, 6, 6}, qv::Colour(0xFF000000u));
  }

  std::optional<qv::KeptPictureLayout> layout;
  std::vector<Area> painted;
  bool paints = true;
  bool throws = false;
  int overs = 0;
};

class KeptPictureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::win::SetWindowRendererFactory(
        [](HDC dc, qv::win::WindowSurface surface, const RECT* area) -> std::unique_ptr<qv::graphics::IRenderer> {
          if (surface == qv::win::WindowSurface::Picture) {
            qv::win::D2DRendererOptions options;
            options.area = Area{area->left, area->top, area->right, area->bottom};
            return std::make_unique<qv::win::D2DRenderer>(dc, 0, options);
          }
          return std::make_unique<qv::win::GdiCanvas>(dc);
        });
    m_window = new PictureWindow(m_log);
    m_window->layout = qv::KeptPictureLayout{{1000, 800}, {0, 0}, 1};
    m_factory->CreateTopLevelWindow(*m_window, {100, 50, 500, 350});
    m_handle = m_window->Handle();
    ::ShowWindow(m_handle, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_handle);
    RECT client{};
    ::GetClientRect(m_handle, &client);
    m_client = {client.right, client.bottom};
  }

  void TearDown() override {
    ::DestroyWindow(m_handle);
    qv::test::PumpPending();
    qv::win::SetWindowRendererFactory({});
  }

  qv::win::Win32Window& Peer() { return *static_cast<qv::win::Win32Window*>(m_window->GetPeer()); }

  // Lets the idle painting run until nothing is stale (or a few seconds).
  void Idle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Peer().GetKeptPicture().Tiles().AnyStale() && std::chrono::steady_clock::now() < until) {
      ::Sleep(20);
      qv::test::PumpPending();
    }
  }

  void Repaint(bool keepPicture) {
    if (keepPicture) {
      Peer().InvalidateOver({});
    } else {
      Peer().Invalidate({});
    }
    ::UpdateWindow(m_handle);
  }

  COLORREF WindowPixel(int x, int y) {
    HDC dc = ::GetDC(m_handle);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::ReleaseDC(m_handle, dc);
    return pixel;
  }

  std::shared_ptr<qv::test::WindowLog> m_log = std::make_shared<qv::test::WindowLog>();
  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  PictureWindow* m_window = nullptr;
  HWND m_handle = nullptr;
  geom::Size<int> m_client;
};

TEST_F(KeptPictureWindowTest, TheFirstPaintPaintsWhatShowsAndTheIdleTimeTheRestOnce) {
  ASSERT_EQ(m_window->painted, (std::vector<Area>{{0, 0, m_client.width, m_client.height}}));
  EXPECT_EQ(m_window->overs, 1);
  EXPECT_TRUE(std::find(m_log->calls.begin(), m_log->calls.end(), "Paint") == m_log->calls.end());
  EXPECT_EQ(WindowPixel(150, 20), Cell(150, 20));
  EXPECT_EQ(WindowPixel(120, 150), Cell(120, 150));
  EXPECT_EQ(WindowPixel(3, 3), RGB(0, 0, 0));

  Idle();
  EXPECT_FALSE(Peer().GetKeptPicture().Tiles().AnyStale());
  // No pixel of the picture was painted twice, but for the tiles the first
  // paint covered only in part.
  long long area = 0;
  for (const Area& part : m_window->painted) {
    area += static_cast<long long>(part.right - part.left) * (part.bottom - part.top);
  }
  EXPECT_LE(area, 1000LL * 800 + static_cast<long long>(m_client.width) * m_client.height);
  for (const POINT at : {POINT{950, 790}, POINT{430, 530}, POINT{20, 700}}) {
    EXPECT_EQ(::GetPixel(Peer().GetKeptPicture().Dc(), at.x, at.y), Cell(at.x, at.y)) << at.x << "," << at.y;
  }
}

TEST_F(KeptPictureWindowTest, ExposesAndScrollsCopyThePictureAndOnlyInvalidatedPartsArePaintedAgain) {
  Idle();
  m_window->painted.clear();

  // The system's repaint, and one for the marks only: nothing painted anew.
  ::RedrawWindow(m_handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Repaint(true);
  EXPECT_TRUE(m_window->painted.empty());
  EXPECT_EQ(m_window->overs, 3);

  // Scrolled: the client shows the picture from (330, 200) on.
  m_window->layout->clientOrigin = {330, 200};
  Repaint(true);
  EXPECT_TRUE(m_window->painted.empty());
  for (const POINT at : {POINT{20, 20}, POINT{80, 20}, POINT{150, 130}}) {
    EXPECT_EQ(WindowPixel(at.x, at.y), Cell(at.x + 330, at.y + 200)) << at.x << "," << at.y;
  }

  // A change the window invalidates is painted there alone, in picture
  // pixels.
  Peer().Invalidate({10, 10, 20, 20});
  ::UpdateWindow(m_handle);
  EXPECT_EQ(m_window->painted, (std::vector<Area>{{340, 210, 350, 220}}));

  // A new key: all of it is stale, what shows is painted at once.
  m_window->painted.clear();
  m_window->layout->key = 2;
  Repaint(true);
  EXPECT_EQ(m_window->painted,
            (std::vector<Area>{{330, 200, 330 + m_client.width, 200 + m_client.height}}));
}

TEST_F(KeptPictureWindowTest, ARefusedPaintStaysStaleAndStopsTheIdlePaintingAndTooLargeAPicturePaintsDirectly) {
  m_window->paints = false;
  Repaint(false);
  ASSERT_FALSE(m_window->painted.empty());
  m_window->painted.clear();
  for (int i = 0; i < 5; ++i) {
    ::Sleep(20);
    qv::test::PumpPending();
  }
  // The idle painting tried one row at most and gave up.
  EXPECT_LE(m_window->painted.size(), 1u);
  EXPECT_TRUE(Peer().GetKeptPicture().Tiles().AnyStale());
  // Painting again is allowed: the stale part is painted then.
  m_window->paints = true;
  m_window->painted.clear();
  Repaint(true);
  EXPECT_EQ(m_window->painted, (std::vector<Area>{{0, 0, m_client.width, m_client.height}}));

  m_window->layout->size = {6000, 6000};
  Repaint(true);
  EXPECT_FALSE(Peer().GetKeptPicture().IsKept());
  EXPECT_FALSE(std::find(m_log->calls.begin(), m_log->calls.end(), "Paint") == m_log->calls.end());
}

TEST_F(KeptPictureWindowTest, APaintingThatThrowsLeavesItsPartStale) {
  qv::test::RecordingErrorHandler errors;
  Idle();
  m_window->throws = true;
  // Wide enough to take in a whole tile, which painting would make fresh.
  Peer().Invalidate({0, 0, 300, 280});
  ::UpdateWindow(m_handle);
  EXPECT_EQ(errors.reports, std::vector<std::string>{"picture failed"});
  EXPECT_EQ(Peer().GetKeptPicture().Tiles().StaleWithin({0, 0, 256, 256}), (Area{0, 0, 256, 256}));
}

}  // namespace
