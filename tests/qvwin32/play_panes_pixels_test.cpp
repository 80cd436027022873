// The transport strip's play bar, record bar and readout painted by the
// Direct2D renderer: each leaves its own ink where its shapes lie. The three
// are also written as one picture into the build's test-output folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "qvwin32/d2drenderer.h"
#include "tests/qvcore/panes/play_panes_fixture.h"
#include "tests/qvwin32/drawing_fixture.h"

namespace qv {
namespace {

std::uint32_t Rgb(Colour colour) { return colour.GetArgb() & 0xFFFFFFu; }

class PlayPanesPixelsTest : public test::PlayPanesFixture {
 protected:
  // The pane painted alone, antialiased, on a surface of its size.
  std::unique_ptr<test::TestSurface> PaintAlone(IWindow& pane, int width, int height) {
    auto surface = std::make_unique<test::TestSurface>(width, height);
    win::D2DRenderer renderer(surface->Dc(), 1);
    pane.Paint(renderer, {0, 0, width, height});
    return surface;
  }
};

TEST_F(PlayPanesPixelsTest, EachPaneInksItsOwnShapes) {
  ASSERT_TRUE(test::SetUpDrawingEnvironment());
  Resize(*bar, 436, 16);
  Resize(*range, 448, 10);
  Resize(*readout, 70, 28);
  markers->SetPlayTo(400);
  markers->SetRecordFrom(100);
  markers->SetRecordTo(300);
  env.notifier.Notify(PropertyId::PlayTick, "100");
  bar->MouseMove({200, 8}, MouseModifier::None);

  const auto barPicture = PaintAlone(*bar, 436, 16);
  EXPECT_EQ(barPicture->Pixel(200, 8), Rgb(kSunken));
  EXPECT_EQ(barPicture->Pixel(117, 8), Rgb(kBorder));  // the thumb, 116 to 120
  EXPECT_EQ(barPicture->Pixel(1, 1), Rgb(kRaised));
  EXPECT_EQ(barPicture->Pixel(8, 8), Rgb(kInk));  // the arrows
  EXPECT_EQ(barPicture->Pixel(427, 8), Rgb(kInk));

  const auto rangePicture = PaintAlone(*range, 448, 10);
  EXPECT_EQ(rangePicture->Pixel(200, 5), Rgb(kRaised));
  EXPECT_EQ(rangePicture->Pixel(124, 7), Rgb(kInk));  // the markers at x 124 and 324
  EXPECT_EQ(rangePicture->Pixel(324, 7), Rgb(kInk));
  EXPECT_EQ(rangePicture->Pixel(118, 7), Rgb(kRaised));

  const auto readoutPicture = PaintAlone(*readout, 70, 28);
  EXPECT_EQ(readoutPicture->Pixel(69, 1), Rgb(kSunken));
  int textInk = 0;
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 70; ++x) {
      textInk += readoutPicture->Pixel(x, y) != Rgb(kSunken) ? 1 : 0;
    }
  }
  EXPECT_GT(textInk, 20) << "the text 1:1:100";

  test::TestSurface strip(520, 28);
  ::BitBlt(strip.Dc(), 0, 0, 436, 16, barPicture->Dc(), 0, 0, SRCCOPY);
  ::BitBlt(strip.Dc(), 0, 16, 448, 10, rangePicture->Dc(), 0, 0, SRCCOPY);
  ::BitBlt(strip.Dc(), 450, 0, 70, 28, readoutPicture->Dc(), 0, 0, SRCCOPY);
  const std::filesystem::path folder = test::TestOutputFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "QV_TEST_OUTPUT is not set";
  }
  EXPECT_TRUE(strip.WritePng(folder / "play_panes.png"));
}

}  // namespace
}  // namespace qv
