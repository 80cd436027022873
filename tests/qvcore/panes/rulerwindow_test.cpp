/*
 * Checks the ruler pane's painting, its cursor marker, its repaint requests and its resizing
 * against one fixed set of marks. The fixture puts a single ruler in the layout, gives the context
 * a page window that halves coordinates, and places a pane of 600 by 24 pixels. A test then either
 * paints into a recording renderer and reads the calls back, or sends notifications and reads
 * which rectangles the peer was asked to repaint. The peer's list grows from step to step, so it
 * is cleared just before the step being measured.
 */
#include "qvcore/panes/rulerwindow.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/window/ipagewindow.h"
#include "tests/qvcore/panes/pane_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv {
namespace {

using T = RuleMarkType;

// Device x is half the page x, as at a zoom of one half.
class HalvingPageWindow final : public IPageWindow {
 public:
  geom::Size<int> CalculateOffset(std::int32_t /*symbol*/) override { return {}; }
  // Both mapping methods count their calls, which lets a test tell point by point mapping from one
  // batch. Halving is integer division, so the marks use even page positions and lose nothing.
  geom::Point<int> LogicalToDevice(const geom::Point<int>& point) override {
    ++single;
    return {point.x / 2, point.y / 2};
  }
  // Gives one device point for each page point in the same order, so results can be matched to
  // marks by index.
  std::vector<geom::Point<int>> LogicalToDeviceMany(const std::vector<geom::Point<int>>& points) override {
    ++batches;
    std::vector<geom::Point<int>> device;
    for (const auto& point : points) device.push_back({point.x / 2, point.y / 2});
    return device;
  }
  int single = 0;
  int batches = 0;
};

struct Label {
  std::string text;
  geom::Point<int> at;
  Colour colour;
  // Lets whole vectors of labels be compared at once, so text, place, colour and drawing order are
  // all checked together.
  friend bool operator==(const Label&, const Label&) = default;
};

class RulerWindowTest : public test::PaneFixture {
 protected:
  // The context is filled before SetContext hands it to the window. The colours carry red in the
  // low byte: 0x0000FF for bars is expected in the paint as 0xFFFF0000, and 0xFF0000 for triplets
  // as 0xFF0000FF.
  RulerWindowTest() {
    context.pageWindowInterface = &pageWindow;
    context.rulerBarColour = 0x0000FF;
    context.rulerDivisionColour = 0x00FF00;
    context.rulerTripletColour = 0xFF0000;
    context.rulerMarkerColour = 0x00FFFF;
    auto stave = AddStave("Piano");
    // Page x; the device x is half.
    layout.AddRuler(MakeRuler(1000, 2000, stave, stave,
                              {RuleMark(200, 0, T::Bar), RuleMark(220, 0, T::Division), RuleMark(240, 480, T::Division),
                               RuleMark(400, 960, T::Division), RuleMark(500, 1440, T::Division),
                               RuleMark(520, 1600, T::Triplet), RuleMark(1000, 3840, T::Bar),
                               RuleMark(1010, 3840, T::Division)},
                              0, 7680));
    auto window = std::make_unique<RulerWindow>(30);
    EXPECT_EQ(window->GetInitialRect(), (geom::Rect<int>{0, 80, 470, 104}));
    window->SetContext(&context, &env.notifier);
    // Place takes over the window and returns a plain pointer to it. The rectangle differs from
    // the initial one checked above: it starts at 0 and is 600 wide, so pane x equals device x and
    // every mark fits.
    ruler = Place(std::move(window), {0, 0, 600, 24});
    // Drops the repaint requests made during the setup, so that each test sees only its own.
    PeerOf(*ruler).invalidated.clear();
  }

  // Lists the drawn texts in drawing order and checks on the way that each is centred on its point
  // and hangs down from it. Hence the x of a label is the x of its mark.
  std::vector<Label> Labels(const test::RecordingRenderer& renderer) const {
    std::vector<Label> labels;
    for (const auto& call : renderer.CallsOf(test::RenderOp::DrawText)) {
      EXPECT_EQ(call.align, graphics::TextAlign::TopCentre);
      labels.push_back({call.text, call.points.at(0), call.colour});
    }
    return labels;
  }

  HalvingPageWindow pageWindow;
  RulerWindow* ruler = nullptr;  // owned by its peer
};

TEST_F(RulerWindowTest, NumbersBeatsThatDoNotCrowdAndEveryBar) {
  test::RecordingRenderer renderer;
  ruler->Paint(renderer, {0, 0, 600, 24});
  // Beat numbers use the theme's text colour. A bar number is drawn twice, first in white one
  // pixel right and down, then in red on top, so the order of the two matters.
  const Colour text = context.themeColours.Get(ThemeRole::Text);
  const Colour red(0xFFFF0000u);
  const Colour white(0xFFFFFFFFu);
  // The division a beat's half after the first number is too close for its
  // own; the one between beats starts no beat; the bar's first division is
  // numbered 1 even under the bar number.
  EXPECT_EQ(Labels(renderer), (std::vector<Label>{{"1", {101, 3}, white},
                                                  {"1", {100, 2}, red},
                                                  {"1", {110, 2}, text},
                                                  {"2", {200, 2}, text},
                                                  {"2", {501, 3}, white},
                                                  {"2", {500, 2}, red},
                                                  {"1", {505, 2}, text}}));
  // Each of the eight marks gives two lines side by side, which makes 16, whether or not the mark
  // has a number.
  const auto lines = renderer.CallsOf(test::RenderOp::Line);
  ASSERT_EQ(lines.size(), 16u);
  const std::vector<std::pair<int, Colour>> firstLines{
      {100, Colour(0xFFFF0000u)}, {110, Colour(0xFF00FF00u)}, {260, Colour(0xFF0000FFu)}};
  for (const auto& [x, colour] : firstLines) {
    // Finds the first line at this x. The second line of a pair lies at x + 1, and no mark used
    // here has a neighbour one pixel to its left, so the match is the first of its pair and line +
    // 1 is its partner.
    const auto line = std::find_if(lines.begin(), lines.end(), [x](const auto& call) { return call.points[0].x == x; });
    ASSERT_NE(line, lines.end()) << x;
    EXPECT_EQ(line->pen.colour, colour) << x;
    EXPECT_EQ(line->points, (std::vector<geom::Point<int>>{{x, 15}, {x, 24}})) << x;
    EXPECT_EQ((line + 1)->points, (std::vector<geom::Point<int>>{{x + 1, 15}, {x + 1, 24}})) << x;
  }
}

TEST_F(RulerWindowTest, MarksRightOfThePaintedAreaAreLeftOutAndTheRestPaintAsInAFullPaint) {
  // The full paint is the yardstick: a narrower paint must give the same calls, cut off at the
  // end.
  test::RecordingRenderer full;
  ruler->Paint(full, {0, 0, 600, 24});
  // The page window maps every mark in one go.
  EXPECT_EQ(pageWindow.batches, 1);
  EXPECT_EQ(pageWindow.single, 0);
  struct Case {
    int right;
    std::size_t labels;  // the first ones of the full paint
    std::size_t lines;
  };
  // Marks (device x): bar 100, divisions 110, 120, 200, 250, triplet 260,
  // bar 500, division 505; a number reaches 32 pixels left of its mark.
  const Case cases[] = {{60, 0, 0}, {70, 2, 2}, {90, 3, 6}, {170, 4, 8}, {470, 6, 14}, {600, 7, 16}};
  // A mark is painted when its x less 32 is left of the painted area's right edge. At 90 the
  // divisions at 110 and 120 count (78 and 88) but the one at 200 (168) does not: three marks, six
  // lines, and three labels because the mark at 120 has no number. At 470 the bar at 500 counts
  // (468) and the division at 505 (473) does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    test::RecordingRenderer part;
    ruler->Paint(part, {0, 0, c.right, 24});
    const std::vector<Label> all = Labels(full);
    // The counts in the table must not exceed the full paint's 7 labels, or the end iterator would
    // run past the vector.
    EXPECT_EQ(Labels(part), std::vector<Label>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.labels)));
    const auto lines = part.CallsOf(test::RenderOp::Line);
    // Stops here on a wrong count, because the loop below indexes the full paint's lines by the
    // same i.
    ASSERT_EQ(lines.size(), c.lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].points.at(0), full.CallsOf(test::RenderOp::Line)[i].points.at(0)) << i;
    }
  }
}

TEST_F(RulerWindowTest, TheMarkerRepaintsOnlyItsOldAndNewStrips) {
  env.notifier.Notify(MessageType::Cursor, CursorLocation{1, false, 960, "Piano", 30, false});
  EXPECT_TRUE(ruler->IsMarkerShown());
  EXPECT_EQ(ruler->GetMarkerX(), 200);
  env.notifier.Notify(MessageType::Cursor, CursorLocation{1, false, 0, "Piano", 30, false});
  // Two marks share tick 0, the bar at 100 and the division at 110, and the marker goes to the
  // division.
  EXPECT_EQ(ruler->GetMarkerX(), 110);
  // The first move has no old strip, so it asks for one rectangle; the second asks for the old
  // strip and then the new one. A strip reaches one pixel to either side of the marker's x.
  EXPECT_EQ(PeerOf(*ruler).invalidated,
            (std::vector<geom::Rect<int>>{{199, 15, 201, 24}, {199, 15, 201, 24}, {109, 15, 111, 24}}));

  test::RecordingRenderer marked;
  ruler->Paint(marked, {0, 0, 600, 24});
  // The marker must be the last thing drawn, or the division line at the same x would cover it.
  EXPECT_EQ(marked.Drawn().back().points, (std::vector<geom::Point<int>>{{110, 15}, {110, 24}}));
  EXPECT_EQ(marked.Drawn().back().pen.colour, Colour(0xFFFFFF00u));

  // A tick that no system holds (a song without staves, a page past the
  // end) takes the marker away, quietly: it is no fault.
  for (const bool rulers : {true, false}) {
    SCOPED_TRACE(rulers ? "a tick past the page's systems" : "a page without systems");
    env.notifier.Notify(MessageType::Cursor, CursorLocation{1, false, 0, "Piano", 30, false});
    // The marker is set while the ruler is still there, since without one it could not be placed.
    // The rulers stay cleared after this last round, which the paint at the end relies on.
    if (!rulers) layout.ClearRulers();
    PeerOf(*ruler).invalidated.clear();
    test::LogCapture log(spdlog::level::warn);
    // The ruler's ticks end at 7680, so 9000 lies past it. In the other round 960 would be a good
    // tick, and it fails only because no ruler is left.
    env.notifier.Notify(MessageType::Cursor, CursorLocation{1, false, rulers ? 9000 : 960, "Piano", 30, false});
    EXPECT_FALSE(ruler->IsMarkerShown());
    EXPECT_EQ(PeerOf(*ruler).invalidated, (std::vector<geom::Rect<int>>{{109, 15, 111, 24}}));
    EXPECT_EQ(log.Count(), 0u);
  }
  test::RecordingRenderer renderer;
  ruler->Paint(renderer, {0, 0, 600, 24});
  // Without rulers and marker: the background only.
  EXPECT_EQ(renderer.Drawn().size(), 1u);
}

TEST_F(RulerWindowTest, AHiddenRulerIgnoresTheNotifications) {
  PeerOf(*ruler).visible = false;
  env.notifier.Notify(MessageType::Cursor, CursorLocation{1, false, 960, "Piano", 30, false});
  // Sent while hidden too, to show that a change of ruler asks for no repaint then; the same
  // notification does once the pane is visible.
  env.notifier.Notify(PropertyId::CurrentRuler, "2");
  EXPECT_FALSE(ruler->IsMarkerShown());
  EXPECT_TRUE(PeerOf(*ruler).invalidated.empty());
  PeerOf(*ruler).visible = true;
  env.notifier.Notify(PropertyId::CurrentRuler, "3");
  EXPECT_EQ(PeerOf(*ruler).invalidated, (std::vector<geom::Rect<int>>{{}}));
}

TEST_F(RulerWindowTest, ResizingRepaintsOnlyTheUncoveredStrip) {
  auto& peer = PeerOf(*ruler);
  peer.windowRect = {0, 0, 400, 24};
  ruler->OnSize({400, 24});
  peer.invalidated.clear();
  // The test changes the peer's rectangle itself and then reports the size, so the two must be
  // kept equal by hand.
  peer.windowRect = {0, 0, 600, 24};
  ruler->OnSize({600, 24});
  // The repaint starts 5 pixels left of the old right edge, at 400 - 5 = 395, and runs to the new
  // edge. Shrinking uncovers nothing and asks for nothing.
  EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{{395, 0, 600, 24}}));
  peer.invalidated.clear();
  peer.windowRect = {0, 0, 400, 24};
  ruler->OnSize({400, 24});
  EXPECT_TRUE(peer.invalidated.empty());
}

TEST_F(RulerWindowTest, PaintsNothingForAnEmptyAreaOrDuringARedraw) {
  test::RecordingRenderer renderer;
  // Left and right are both 10, so the area has height but no width. The second paint has a good
  // area and is held back by the redrawing flag alone.
  ruler->Paint(renderer, {10, 0, 10, 24});
  context.redrawing = true;
  ruler->Paint(renderer, {0, 0, 600, 24});
  EXPECT_TRUE(renderer.Drawn().empty());
}

}  // namespace
}  // namespace qv
