// The zoom tool: a click zooms in about the point, a band zooms to fit it,
// a right click cancels, and each gesture hands back to the tool before.

#include <memory>

#include <gtest/gtest.h>

#include "qvcore/page/pagewindow.h"
#include "qvcore/tools/zoomtool.h"
#include "tests/qvcore/tools/notetool_fixture.h"

namespace qv::test {
namespace {

class ZoomToolTest : public ToolPageFixture {
 protected:
  ZoomToolTest() {
    // The zoom tool came as a temporary tool over the note tool.
    context.SetCurrentMusicTool(MusicToolType::Note);
    context.musicToolSource = [this](MusicToolType type) -> std::shared_ptr<IMusicTool> {
      if (type == MusicToolType::ZoomIn) return std::make_shared<ZoomInTool>(&context, &env.notifier, nullptr);
      return Tool(type);
    };
    context.SetTemporaryMusicTool(MusicToolType::ZoomIn);
    zoom = std::dynamic_pointer_cast<ZoomInTool>(context.GetCurrentMusicTool());
    AtZoomOne();
  }

  // At zoom 1 a page unit is a device pixel: the thresholds are exact.
  void AtZoomOne() {
    window->ApplyZoom(1.0);
    window->SetWorld(immediate);
  }

  // A page point the given device pixels away from the anchor.
  geom::Point<int> Away(const geom::Point<int>& anchor, int dx, int dy) {
    const geom::Point<int> device = immediate.LogicalToDevice(anchor);
    return immediate.DeviceToLogical({device.x + dx, device.y + dy});
  }
  bool Restored() const {
    return context.GetCurrentMusicTool() && context.GetCurrentMusicTool()->GetToolType() == MusicToolType::Note;
  }

  std::shared_ptr<ZoomInTool> zoom;
  const geom::Point<int> anchor{3000, 4000};
};

TEST_F(ZoomToolTest, AClickOrASmallDragZoomsInAboutThePressAndHandsBack) {
  for (const int dx : {0, 3}) {
    SCOPED_TRACE(dx);
    if (!zoom) {
      context.SetTemporaryMusicTool(MusicToolType::ZoomIn);
      zoom = std::dynamic_pointer_cast<ZoomInTool>(context.GetCurrentMusicTool());
    }
    ASSERT_TRUE(zoom);
    AtZoomOne();
    const double before = window->GetZoomFactor();
    const geom::Point<int> screenBefore = window->LogicalToDevice(anchor);
    zoom->LButtonDown(immediate, anchor, MouseModifier::None);
    EXPECT_TRUE(peer->mouseCaptured);
    zoom->MouseMove(immediate, Away(anchor, dx, dx), MouseModifier::None);
    EXPECT_FALSE(zoom->IsDragging());
    zoom->LButtonUp(immediate, Away(anchor, dx, dx), MouseModifier::None);
    EXPECT_FALSE(peer->mouseCaptured);
    EXPECT_NEAR(window->GetZoomFactor(), before * 1.25, 1e-9);
    const geom::Point<int> screenAfter = window->LogicalToDevice(anchor);
    EXPECT_NEAR(screenAfter.x, screenBefore.x, 1);
    EXPECT_NEAR(screenAfter.y, screenBefore.y, 1);
    EXPECT_TRUE(Restored());
    zoom.reset();
  }
}

TEST_F(ZoomToolTest, ABandZoomsToFitItsLastPointAndAThinBandIsAClick) {
  const double start = window->GetZoomFactor();
  zoom->LButtonDown(immediate, anchor, MouseModifier::None);
  zoom->MouseMove(immediate, Away(anchor, 200, 150), MouseModifier::None);
  EXPECT_TRUE(zoom->IsDragging());
  ASSERT_EQ(peer->overlays.size(), 1u);
  EXPECT_EQ(peer->overlays[0].kind, 0);
  // The release point is not the band's: the band decides.
  zoom->LButtonUp(immediate, Away(anchor, 50, 50), MouseModifier::None);
  EXPECT_TRUE(peer->overlays.empty());
  EXPECT_NEAR(window->GetZoomFactor(), start * 600.0 / 150.0, start * 0.02);
  EXPECT_TRUE(Restored());

  context.SetTemporaryMusicTool(MusicToolType::ZoomIn);
  zoom = std::dynamic_pointer_cast<ZoomInTool>(context.GetCurrentMusicTool());
  AtZoomOne();
  const double before = window->GetZoomFactor();
  zoom->LButtonDown(immediate, anchor, MouseModifier::None);
  zoom->MouseMove(immediate, Away(anchor, 40, 2), MouseModifier::None);
  EXPECT_TRUE(zoom->IsDragging()) << "a band 4 pixels wide shows";
  zoom->LButtonUp(immediate, Away(anchor, 40, 2), MouseModifier::None);
  EXPECT_NEAR(window->GetZoomFactor(), before * 1.25, 1e-9);
}

// The band shows from four device pixels in either direction, and zooms
// to fit only when it is four pixels in both; anything less is a click.
TEST_F(ZoomToolTest, FourPixelsEachWayMakeABandAndFewerInEitherAreAClick) {
  struct Case {
    int dx, dy;
    bool shown, fits;
  };
  for (const Case& k : {Case{3, 3, false, false}, Case{4, 0, true, false}, Case{0, -4, true, false},
                        Case{40, 3, true, false}, Case{4, 4, true, true}, Case{-4, -4, true, true}}) {
    SCOPED_TRACE(::testing::Message() << k.dx << "," << k.dy);
    context.SetTemporaryMusicTool(MusicToolType::ZoomIn);
    zoom = std::dynamic_pointer_cast<ZoomInTool>(context.GetCurrentMusicTool());
    ASSERT_TRUE(zoom);
    AtZoomOne();
    const double before = window->GetZoomFactor();
    zoom->LButtonDown(immediate, anchor, MouseModifier::None);
    zoom->MouseMove(immediate, Away(anchor, k.dx, k.dy), MouseModifier::None);
    EXPECT_EQ(zoom->IsDragging(), k.shown);
    zoom->LButtonUp(immediate, Away(anchor, k.dx, k.dy), MouseModifier::None);
    if (k.fits) {
      EXPECT_GT(window->GetZoomFactor(), before * 1.25) << "zoomed to fit the band";
    } else {
      EXPECT_NEAR(window->GetZoomFactor(), before * 1.25, 1e-9);
    }
    EXPECT_TRUE(Restored());
  }
}

TEST_F(ZoomToolTest, ARightClickRemovesTheBandZoomsNothingAndHandsBack) {
  const double before = window->GetZoomFactor();
  zoom->LButtonDown(immediate, anchor, MouseModifier::None);
  zoom->MouseMove(immediate, Away(anchor, 100, 100), MouseModifier::None);
  zoom->RButtonDown(immediate, anchor, MouseModifier::None);
  EXPECT_TRUE(peer->overlays.empty());
  EXPECT_FALSE(peer->mouseCaptured);
  EXPECT_EQ(window->GetZoomFactor(), before);
  EXPECT_TRUE(Restored());
}

TEST_F(ZoomToolTest, TheToolOutlivesTheHandlerThatReplacesIt) {
  // Only the context holds the tool: the release replaces it, and the
  // handler runs to its end on a live object (AddressSanitizer watches).
  ZoomInTool* raw = zoom.get();
  const std::weak_ptr<ZoomInTool> watch = zoom;
  zoom.reset();
  raw->LButtonDown(immediate, anchor, MouseModifier::None);
  EXPECT_TRUE(raw->LButtonUp(immediate, anchor, MouseModifier::None));
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(Restored());
}

}  // namespace
}  // namespace qv::test
