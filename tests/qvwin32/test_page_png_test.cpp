// Writes the test page drawn by each renderer as one picture into the
// build's test-output folder, for people to look at.

#include <gtest/gtest.h>

#include "qvwin32/d2drenderer.h"
#include "qvwin32/gdicanvas.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/qvwin32/test_page.h"

namespace {

TEST(TestPagePictureTest, EachRendererDrawsTheTestPageIntoOnePicture) {
  ASSERT_TRUE(qv::test::SetUpDrawingEnvironment());
  const geom::Size<int> page{520, 300};
  // The order matters: the index of a name is also the mode handed to D2DRenderer for 0 to 2, and
  // 3 stands for the GDI canvas.
  const char* names[] = {"Direct2D, gdi mode (aliased)", "Direct2D, antialiased mode", "Direct2D, native mode",
                         "GDI canvas"};
  // Two panels wide and two high, 1040 by 600. Panel i goes to column i % 2 and row i / 2, so
  // panel 3 lands at (520, 300).
  qv::test::TestSurface sheet(page.width * 2, page.height * 2);
  for (int i = 0; i < 4; ++i) {
    qv::test::TestSurface surface(page.width, page.height);
    {
      // The inner block destroys the renderer before the surface is counted and copied, so drawing
      // that it finishes only on destruction is included.
      std::unique_ptr<qv::graphics::IRenderer> renderer;
      if (i < 3) {
        renderer = std::make_unique<qv::win::D2DRenderer>(surface.Dc(), i);
      } else {
        renderer = std::make_unique<qv::win::GdiCanvas>(surface.Dc());
      }
      qv::test::DrawTestPage(*renderer, page, true, names[i]);
    }
    EXPECT_GT(surface.CountInked({0, 0, page.width, page.height}), 2000) << names[i];
    ::BitBlt(sheet.Dc(), (i % 2) * page.width, (i / 2) * page.height, page.width, page.height, surface.Dc(), 0, 0,
             SRCCOPY);
  }
  // Panel borders.
  ::PatBlt(sheet.Dc(), page.width, 0, 1, page.height * 2, BLACKNESS);
  ::PatBlt(sheet.Dc(), 0, page.height, page.width * 2, 1, BLACKNESS);
  // Looked up only now, so the ink checks above run even when there is no folder to write to.
  const std::filesystem::path folder = qv::test::TestOutputFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "QV_TEST_OUTPUT is not set";
  }
  EXPECT_TRUE(sheet.WritePng(folder / "renderers_test_page.png"));
}

}  // namespace
