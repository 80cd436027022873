/*
 * Exercises drag feedback from the bare shapes up to a whole drag. The Make functions turn page
 * coordinates and a colour into a WindowOverlay, with the renderer's mapping deciding the device
 * bounds; the Add functions put such overlays in a peer's list and the Clear functions empty it.
 * DisplayObject::Drag is then checked to reach the same list through the context's page window.
 * The fixture is built anew for each test, so only shapes and messages left within one test need
 * clearing.
 */
#include "qvcore/display/dragfeedback.h"

#include <gtest/gtest.h>

#include <memory>

#include "qvcore/display/displayobject.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace {

constexpr const char* kTransparentWarning = "[feedback] a fully transparent colour was published";

// A page window on a fake peer at zoom 1 with no scrolling: page units are
// device pixels.
class DragFeedbackTest : public ::testing::Test {
 protected:
  DragFeedbackTest() {
    context.windowFactory = &factory;
    auto window = std::make_unique<PageWindow>();
    window->SetContext(&context, nullptr, &state);
    // release() below empties the unique_ptr, so the plain pointer is taken first; it is the
    // fixture's only way to the window afterwards.
    page = window.get();
    factory.CreateTopLevelWindow(*window.release(), {0, 0, 20000, 20000});
    peer = factory.PeerOf(*page);
    context.SetPageWindow(page);
  }

  FakeContext context;
  FakeWindowFactory factory;
  PositionState state;
  PageWindow* page = nullptr;
  FakeWindowPeer* peer = nullptr;
  RecordingRenderer renderer;
  LogCapture log;
};

TEST_F(DragFeedbackTest, LineOverlayKeepsPageUnitsAndBoundsTheDevicePointsOnePixelFurther) {
  const WindowOverlay line = feedback::MakeLineOverlay(renderer, {10, 20}, {110, 20}, Colour(0xFF112233u), false);
  EXPECT_EQ(line.kind, 1);
  EXPECT_EQ(line.from, (geom::Point<int>{10, 20}));
  EXPECT_EQ(line.to, (geom::Point<int>{110, 20}));
  EXPECT_EQ(line.box, (geom::Rect<int>{}));
  // Right and bottom go one past the end, so even a level line has a height of one.
  EXPECT_EQ(line.bounds, (geom::Rect<int>{10, 20, 111, 21}));
  EXPECT_FALSE(line.dotted);

  // Under a mapping the bounds are device pixels, the ends stay page units.
  WorldMapping half;
  // Halving turns the ends into (100,50) and (20,150); the bounds order them and go one further
  // right and down, giving 101 and 151.
  half.windowExtX = 2;
  half.windowExtY = 2;
  half.viewportExtX = 1;
  half.viewportExtY = 1;
  renderer.SetWorldMapping(half);
  const WindowOverlay mapped = feedback::MakeLineOverlay(renderer, {200, 100}, {40, 300}, Colour(0xFF000000u), true);
  EXPECT_EQ(mapped.from, (geom::Point<int>{200, 100}));
  EXPECT_EQ(mapped.bounds, (geom::Rect<int>{20, 50, 101, 151}));
  EXPECT_TRUE(mapped.dotted);
}

TEST_F(DragFeedbackTest, BoxOverlayStoresTheRectangleAsGivenAndOrdersOnlyItsBounds) {
  const WindowOverlay box = feedback::MakeBoxOverlay(renderer, {300, 50, 100, 10}, Colour(0xFF00FF00u));
  EXPECT_EQ(box.kind, 0);
  EXPECT_EQ(box.box, (geom::Rect<int>{300, 50, 100, 10}));
  // Unlike a line's, these bounds gain no extra pixel: the sides are only swapped.
  EXPECT_EQ(box.bounds, (geom::Rect<int>{100, 10, 300, 50}));
  EXPECT_TRUE(box.dotted);
  EXPECT_EQ(feedback::NormaliseRect({5, 9, 1, 2}), (geom::Rect<int>{1, 2, 5, 9}));
}

TEST_F(DragFeedbackTest, TransparentColourIsDrawnOpaqueWithAWarningAndTranslucentOneUnchanged) {
  const WindowOverlay clear = feedback::MakeBoxOverlay(renderer, {0, 0, 5, 5}, Colour(0x00FF0000u));
  // Only the alpha changes, from 00 to FF; red is kept.
  EXPECT_EQ(clear.colour, Colour(0xFFFF0000u));
  EXPECT_EQ(log.Find(spdlog::level::warn, kTransparentWarning).size(), 1u);

  // The first overlay's warning would otherwise still be found below.
  log.Clear();
  const WindowOverlay translucent = feedback::MakeLineOverlay(renderer, {0, 0}, {5, 5}, Colour(0x80FF0000u), true);
  EXPECT_EQ(translucent.colour, Colour(0x80FF0000u));
  EXPECT_TRUE(log.Find(kTransparentWarning).empty());
}

TEST_F(DragFeedbackTest, PublishingAddsEachShapeOnceAndClearingEmptiesTheList) {
  feedback::ClearFeedback(peer);  // nothing listed yet: harmless
  EXPECT_TRUE(peer->overlays.empty());

  feedback::AddBoxFeedback(peer, renderer, {1, 2, 3, 4}, Colour(0xFF0000FFu));
  feedback::AddBoxFeedback(peer, renderer, {1, 2, 3, 4}, Colour(0xFF0000FFu));
  feedback::AddLineFeedback(peer, renderer, {1, 2}, {3, 4}, Colour(0xFF0000FFu), true);
  // The repeated box is dropped, while the line over the same corners counts as another shape.
  EXPECT_EQ(peer->overlays.size(), 2u);

  // The corners match neither shape, yet both go: the whole list is emptied.
  feedback::ClearBoxFeedback(peer, renderer, {0, 0}, {9, 9});
  EXPECT_TRUE(peer->overlays.empty());

  // Without a peer nothing happens at all.
  renderer.Clear();
  feedback::AddBoxFeedback(nullptr, renderer, {1, 2, 3, 4}, Colour(0xFF0000FFu));
  feedback::AddLineFeedback(nullptr, renderer, {1, 2}, {3, 4}, Colour(0xFF0000FFu), true);
  feedback::ClearFeedback(nullptr);
  EXPECT_TRUE(renderer.Calls().empty());
}

TEST_F(DragFeedbackTest, DefaultDragShowsTheObjectsExtentsAtTheSnappedPointInTheHighlightColour) {
  TestSongEnvironment env;
  auto object = env.MakeObject(0, 35);
  // Offsets from the anchor: about (500,700) they give 490, 680, 530 and 705, the box expected
  // below.
  object->extents = {-10, -20, 30, 5};
  context.highlightColour = 0x000000FF;  // red as a COLORREF
  auto display = std::make_shared<DisplayObject>(&context, geom::Point<int>{0, 0}, geom::Rect<int>{}, object,
                                                 DisplayObjectType::Note, nullptr, -1);
  // Only the last point places the box; the default score position does not stop a plain display
  // object from showing one.
  CursorPos cursor({1, 1}, {2, 2}, {500, 700}, ScorePos());
  display->Drag(renderer, 0, cursor, 0);

  ASSERT_EQ(peer->overlays.size(), 1u);
  const WindowOverlay& box = peer->overlays.front();
  EXPECT_EQ(box.kind, 0);
  EXPECT_EQ(box.box, (geom::Rect<int>{490, 680, 530, 705}));
  EXPECT_EQ(box.colour, Colour(0xFFFF0000u));
  EXPECT_TRUE(box.dotted);
  // The page's mapping was given to the renderer first.
  EXPECT_EQ(renderer.GetWorldMapping(), page->GetPageMapping());

  // Without a score object, or without a page window, no feedback.
  peer->overlays.clear();
  DisplayObject(&context, {0, 0}, {}, nullptr, DisplayObjectType::Note, nullptr, -1).Drag(renderer, 0, cursor, 0);
  // Taken away last, since this display still has an object and would publish again.
  context.SetPageWindow(nullptr);
  display->Drag(renderer, 0, cursor, 0);
  EXPECT_TRUE(peer->overlays.empty());
}

}  // namespace
}  // namespace qv::test
