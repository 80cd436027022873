#include "qvwin32/gdicanvas.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/qvwin32/drawing_fixture.h"
#include "tests/qvwin32/test_page.h"

namespace {

using qv::Colour;
using qv::graphics::Pen;

class GdiCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::test::SetUpDrawingEnvironment()); }
};

TEST(GdiPenStyleTest, DashStylesMapToGdiPenStyles) {
  const int expected[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_USERSTYLE};
  for (int style = 0; style < 7; ++style) {
    EXPECT_EQ(qv::win::GdiPenStyle(style), expected[style]) << style;
  }
  EXPECT_EQ(qv::win::GdiPenStyle(-3), PS_USERSTYLE);
}

// The mapping records of a metafile, in order.
std::vector<int> MappingRecords(HMETAFILE metafile) {
  std::vector<int> records;
  ::EnumMetaFile(
      nullptr, metafile,
      [](HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data) -> int {
        switch (record->rdFunction) {
          case META_SETMAPMODE:
          case META_SETWINDOWEXT:
          case META_SETVIEWPORTEXT:
          case META_SETWINDOWORG:
          case META_SETVIEWPORTORG:
            reinterpret_cast<std::vector<int>*>(data)->push_back(record->rdFunction);
            break;
          default:
            break;
        }
        return 1;
      },
      reinterpret_cast<LPARAM>(&records));
  return records;
}

TEST_F(GdiCanvasTest, OnAMetafileTheMappingLeavesViewportAndOriginsToThePlayer) {
  qv::WorldMapping mapping;
  mapping.windowExtX = 100;
  mapping.windowExtY = 50;
  mapping.viewportExtX = 10;
  mapping.viewportExtY = 5;
  mapping.windowOrgX = 7;
  HMETAFILE metafile = qv::win::RecordMetafile("", [&mapping](qv::graphics::IRenderer& renderer) {
    EXPECT_EQ(renderer.GetDeviceRect(), (geom::Rect<int>{0, 0, 0, 0}));
    renderer.SetWorldMapping(mapping);
    renderer.SetOrigin({3, 4});  // sets the mapping again; no origin reaches the file
    renderer.SetOrigin({3, 4});  // the same origin: nothing
    EXPECT_EQ(renderer.GetWorldMapping(), mapping);
  });
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(MappingRecords(metafile),
            (std::vector<int>{META_SETMAPMODE, META_SETWINDOWEXT, META_SETMAPMODE, META_SETWINDOWEXT}));
  ::DeleteMetaFile(metafile);
}

TEST_F(GdiCanvasTest, TheMappingAndOriginReachTheConversions) {
  qv::test::TestSurface surface(32, 32);
  qv::win::GdiCanvas canvas(surface.Dc(), qv::win::GdiCanvas::SaveOnConstruction{});
  qv::WorldMapping mapping;
  mapping.windowExtX = mapping.windowExtY = 2;
  mapping.viewportExtX = mapping.viewportExtY = 1;
  canvas.SetWorldMapping(mapping);
  canvas.SetOrigin({10, 20});
  EXPECT_EQ(canvas.LogicalToDevice({40, 40}), (geom::Point<int>{30, 40}));
  EXPECT_EQ(canvas.DeviceToLogical({30, 40}), (geom::Point<int>{40, 40}));
  EXPECT_EQ(canvas.DeviceToLogicalLength(5), 10);
  // One saved level: a second RestoreState does nothing.
  canvas.SaveState();
  canvas.RestoreState();
  canvas.RestoreState();
}

TEST_F(GdiCanvasTest, APageRecordedToAMetafileReplaysToTheSamePixels) {
  qv::test::TestSurface direct(400, 300);
  qv::test::TestSurface replayed(400, 300);
  {
    qv::win::GdiCanvas canvas(direct.Dc());
    qv::test::DrawTestPage(canvas, {400, 300}, false);
  }
  HMETAFILE metafile = qv::win::RecordMetafile(
      "", [](qv::graphics::IRenderer& renderer) { qv::test::DrawTestPage(renderer, {400, 300}, false); });
  ASSERT_NE(metafile, nullptr);
  ASSERT_TRUE(::PlayMetaFile(replayed.Dc(), metafile));
  ::DeleteMetaFile(metafile);
  int differing = 0;
  int inked = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      inked += direct.IsInked(x, y) ? 1 : 0;
      differing += direct.Pixel(x, y) != replayed.Pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 1000);
  EXPECT_EQ(differing, 0);
}

TEST_F(GdiCanvasTest, BitmapBuffersCopyDevicePixelsBothWays) {
  qv::test::TestSurface surface(64, 64);
  qv::win::GdiCanvas canvas(surface.Dc());
  canvas.FillRect({4, 4, 7, 7}, Colour(0xFF000000u));
  auto buffer = canvas.CreateBitmapBuffer({8, 8});
  ASSERT_EQ(buffer->GetSize(), (geom::Size<int>{8, 8}));
  canvas.CopyScreenTo(*buffer, {4, 4, 0, 0});
  canvas.CopyFrom(*buffer, {40, 40});
  EXPECT_EQ(surface.Pixel(40, 40), 0x000000u);
  EXPECT_EQ(surface.Pixel(43, 43), 0x000000u);
  EXPECT_EQ(surface.Pixel(44, 44), 0xFFFFFFu);
}

TEST_F(GdiCanvasTest, CachedObjectsAreMadeOncePerKey) {
  qv::test::TestSurface surface(32, 32);
  qv::win::GdiCanvas canvas(surface.Dc());
  Pen pen;
  pen.width = 1.5f;
  canvas.Line({0, 0}, {10, 0}, pen);
  const std::size_t count = qv::win::GdiCanvasCachedObjectCount();
  for (int i = 0; i < 20; ++i) {
    canvas.Line({0, 0}, {10, 0}, pen);
    pen.width = std::nanf("");  // a NaN width is one key (0), not a new pen each time
    canvas.Line({0, 0}, {10, 0}, pen);
    pen.width = 1.5f;
  }
  EXPECT_LE(qv::win::GdiCanvasCachedObjectCount(), count + 1);
}

}  // namespace
