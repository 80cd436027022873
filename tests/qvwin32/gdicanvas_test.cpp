#include "qvwin32/gdicanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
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
std::vector<DWORD> MappingRecords(HENHMETAFILE metafile) {
  std::vector<DWORD> records;
  ::EnumEnhMetaFile(
      nullptr, metafile,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) -> int {
        switch (record->iType) {
          case EMR_SETMAPMODE:
          case EMR_SETWINDOWEXTEX:
          case EMR_SETVIEWPORTEXTEX:
          case EMR_SETWINDOWORGEX:
          case EMR_SETVIEWPORTORGEX:
            reinterpret_cast<std::vector<DWORD>*>(data)->push_back(record->iType);
            break;
          default:
            break;
        }
        return 1;
      },
      &records, nullptr);
  return records;
}

TEST_F(GdiCanvasTest, OnAMetafileTheMappingLeavesViewportAndOriginsToThePlayer) {
  qv::WorldMapping mapping;
  mapping.windowExtX = 100;
  mapping.windowExtY = 50;
  mapping.viewportExtX = 10;
  mapping.viewportExtY = 5;
  mapping.windowOrgX = 7;
  HENHMETAFILE metafile = qv::win::RecordMetafile("", [&mapping](qv::graphics::IRenderer& renderer) {
    EXPECT_EQ(renderer.GetOutputDeviceType(), qv::graphics::OutputDeviceType::Metafile);
    EXPECT_EQ(renderer.GetDeviceRect(), (geom::Rect<int>{0, 0, 0, 0}));
    renderer.SetWorldMapping(mapping);
    renderer.SetOrigin({3, 4});  // sets the mapping again; no origin reaches the file
    renderer.SetOrigin({3, 4});  // the same origin: nothing
    EXPECT_EQ(renderer.GetWorldMapping(), mapping);
  });
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(MappingRecords(metafile), (std::vector<DWORD>{EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETMAPMODE,
                                                          EMR_SETWINDOWEXTEX}));
  ::DeleteEnhMetaFile(metafile);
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
  // A restore without its save does nothing.
  canvas.SaveState();
  canvas.RestoreState();
  canvas.RestoreState();
}

// Each display object is drawn between a save and a restore: the canvas that
// saved the device context on construction still gives it back as it found
// it, nested saves included (a kept picture's device context is drawn on
// again and again).
TEST_F(GdiCanvasTest, SavesNestAndTheDeviceContextComesBackAsItWas) {
  qv::test::TestSurface surface(32, 32);
  qv::WorldMapping mapping;
  mapping.windowExtX = mapping.windowExtY = 2;
  mapping.viewportExtX = mapping.viewportExtY = 1;
  {
    qv::win::GdiCanvas canvas(surface.Dc(), qv::win::GdiCanvas::SaveOnConstruction{});
    ::IntersectClipRect(surface.Dc(), 0, 0, 4, 4);
    canvas.SetWorldMapping(mapping);
    canvas.SaveState();
    canvas.SetOrigin({5, 5});
    canvas.SaveState();
    canvas.RestoreState();
    EXPECT_EQ(canvas.LogicalToDevice({0, 0}), (geom::Point<int>{5, 5}));
    canvas.RestoreState();
    EXPECT_EQ(canvas.LogicalToDevice({0, 0}), (geom::Point<int>{0, 0}));
    canvas.SaveState();
    canvas.RestoreState();
  }
  EXPECT_EQ(::GetMapMode(surface.Dc()), MM_TEXT);
  RECT clip{};
  EXPECT_EQ(::GetClipBox(surface.Dc(), &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right, 32);
}

// Each axis keeps its own scale on a memory bitmap (whose millimetres the
// system does not report in exact proportion to its pixels): the far corner
// of a page lands where the mapping puts it, also when the two axes differ,
// as on a printer of 600 by 1200 dots per inch.
TEST_F(GdiCanvasTest, EachAxisKeepsTheScaleOfTheMappingOnAMemoryBitmap) {
  struct Case {
    int viewportX, viewportY;
  };
  for (const Case& c : {Case{1050, 1485}, Case{4961, 14031}, Case{2480, 1754}}) {
    SCOPED_TRACE(testing::Message() << c.viewportX << " by " << c.viewportY);
    qv::test::TestSurface surface(16, 16);
    qv::win::GdiCanvas canvas(surface.Dc(), qv::win::GdiCanvas::SaveOnConstruction{});
    qv::WorldMapping mapping;
    mapping.windowExtX = 10500;
    mapping.windowExtY = 14850;
    mapping.viewportExtX = c.viewportX;
    mapping.viewportExtY = c.viewportY;
    canvas.SetWorldMapping(mapping);
    EXPECT_EQ(canvas.LogicalToDevice({10500, 14850}), (geom::Point<int>{c.viewportX, c.viewportY}));
  }
}

// A kept picture's area is painted with the area's corner as the device
// origin, nothing reaches beyond the area, and the picture's device context
// comes back as it was.
TEST_F(GdiCanvasTest, APictureAreaCanvasDrawsOnlyInItsAreaFromItsCorner) {
  qv::test::TestSurface surface(64, 64);
  {
    const std::unique_ptr<qv::win::GdiCanvas> canvas = qv::win::MakePictureAreaCanvas(surface.Dc(), {20, 30, 40, 50});
    canvas->FillRect({0, 0, 5, 5}, Colour(0xFF000000u));
    EXPECT_EQ(canvas->LogicalToDevice({0, 0}), (geom::Point<int>{20, 30}));
  }
  EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{20, 30, 25, 35}));
  {
    const std::unique_ptr<qv::win::GdiCanvas> canvas = qv::win::MakePictureAreaCanvas(surface.Dc(), {20, 30, 40, 50});
    canvas->FillRect({-100, -100, 100, 100}, Colour(0xFF000000u));
  }
  EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{20, 30, 40, 50}));
  EXPECT_EQ(::GetMapMode(surface.Dc()), MM_TEXT);
  RECT clip{};
  ::GetClipBox(surface.Dc(), &clip);
  EXPECT_EQ(clip.right, 64);
}

// The selection draws an object again under a translucent override: GDI
// mixes it with the object's own colour, the pixels that lie under it.
TEST_F(GdiCanvasTest, AColourOverrideIsMixedWithTheColourItCovers) {
  struct Case {
    std::optional<Colour> over;
    std::uint32_t expected;
  };
  const Case cases[] = {{std::nullopt, 0x000000u},
                        {Colour(0xFFFF0000u), 0xFF0000u},
                        {Colour(140, 255, 0, 0), 0x8C0000u}};
  for (const Case& c : cases) {
    qv::test::TestSurface surface(16, 16);
    qv::win::GdiCanvas canvas(surface.Dc());
    canvas.SetColourOverride(c.over);
    EXPECT_EQ(canvas.GetColourOverride(), c.over);
    Pen pen;
    pen.colour = Colour(0xFF000000u);
    canvas.Line({0, 5}, {16, 5}, pen);
    canvas.FillRect({2, 10, 6, 14}, Colour(0xFF000000u));
    EXPECT_EQ(surface.Pixel(8, 5), c.expected);
    EXPECT_EQ(surface.Pixel(3, 11), c.expected);
  }
}

TEST_F(GdiCanvasTest, APageRecordedToAMetafileReplaysToTheSamePixels) {
  qv::test::TestSurface direct(400, 300);
  qv::test::TestSurface replayed(400, 300);
  {
    qv::win::GdiCanvas canvas(direct.Dc());
    qv::test::DrawTestPage(canvas, {400, 300}, false);
  }
  HENHMETAFILE metafile = qv::win::RecordMetafile(
      "", [](qv::graphics::IRenderer& renderer) { qv::test::DrawTestPage(renderer, {400, 300}, false); });
  ASSERT_NE(metafile, nullptr);
  // Played one to one: the frame (hundredths of a millimetre) back in the
  // reference device's pixels.
  ENHMETAHEADER header{};
  ASSERT_NE(::GetEnhMetaFileHeader(metafile, sizeof(header), &header), 0u);
  const auto toPixels = [](LONG hundredths, LONG pixels, LONG millimetres) {
    return static_cast<LONG>(std::lround(static_cast<double>(hundredths) * pixels / (millimetres * 100.0)));
  };
  const RECT frame{toPixels(header.rclFrame.left, header.szlDevice.cx, header.szlMillimeters.cx),
                   toPixels(header.rclFrame.top, header.szlDevice.cy, header.szlMillimeters.cy),
                   toPixels(header.rclFrame.right, header.szlDevice.cx, header.szlMillimeters.cx),
                   toPixels(header.rclFrame.bottom, header.szlDevice.cy, header.szlMillimeters.cy)};
  ASSERT_TRUE(::PlayEnhMetaFile(replayed.Dc(), metafile, &frame));
  ::DeleteEnhMetaFile(metafile);
  int differing = 0;
  int inked = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      inked += direct.IsInked(x, y) ? 1 : 0;
      differing += direct.Pixel(x, y) != replayed.Pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 1000);
  // Replayed text records may put a few edge pixels of the glyphs apart;
  // anything shifted or lost would differ in thousands.
  EXPECT_LE(differing, inked / 20) << inked << " inked";
  if (differing != 0 && !qv::test::TestOutputFolder().empty()) {
    direct.WritePng(qv::test::TestOutputFolder() / "metafile_direct.png");
    replayed.WritePng(qv::test::TestOutputFolder() / "metafile_replayed.png");
  }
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
  EXPECT_EQ(surface.Pixel(42, 42), 0x000000u);
  EXPECT_EQ(surface.Pixel(43, 43), 0xFFFFFFu);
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
