/*
 * Calls the notation drawing functions with a RecordingRenderer in place of a real device, then
 * compares the recorded calls with coordinates and pens worked out by hand. The fixture owns the
 * renderer, so a test that draws more than once either clears it in between or expects the calls
 * to add up. Most cases use small round numbers, so that halving, truncation and clipping show
 * directly in the points. Other cases feed NaN, infinity, empty ranges or extreme integers and
 * expect an empty or bounded recording. The last two tests check pure functions on colours and
 * display types and need no renderer.
 */
#include "qvcleancore/graphics/notationdrawing.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/recording_renderer.h"

namespace {

using qv::Colour;
using qv::DisplayObjectType;
using qv::graphics::OutputDeviceType;
using qv::test::RecordingRenderer;
using qv::test::RenderCall;
using qv::test::RenderOp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Point = geom::Point<int>;
using Rect = geom::Rect<int>;

constexpr Colour kRed(0xFFC00000u);

// GoogleTest builds a new fixture object for each test, so m_renderer starts without calls from
// another test.
class NotationDrawingTest : public ::testing::Test {
 protected:
  // The one polygon drawn; fails when there is not exactly one.
  std::vector<Point> OnlyPolygon() const {
    const auto polygons = m_renderer.PointsOf(RenderOp::Polygon);
    // EXPECT does not stop the test, so the line after it has to cope with an empty list. It
    // returns no points, and the caller's own size check fails before a point is indexed.
    EXPECT_EQ(polygons.size(), 1u);
    return polygons.empty() ? std::vector<Point>{} : polygons.front();
  }

  // A filled shape is expected to have an outline of width 0 in the same colour as the fill, so
  // the outline adds nothing to the size given by the points.
  static void ExpectFilledWith(const RenderCall& call, const Colour& colour) {
    EXPECT_EQ(call.pen.colour, colour);
    EXPECT_EQ(call.pen.width, 0.0f);
    EXPECT_TRUE(call.pen.fill);
    EXPECT_EQ(call.pen.fillColour, colour);
    EXPECT_EQ(call.pen.dashStyle, 0);
    EXPECT_EQ(call.pen.miterLimit, 10.0f);
  }

  RecordingRenderer m_renderer;
};

TEST_F(NotationDrawingTest, TieCurveIsOneFilledPolygonOutLeftToRightAndBackInside) {
  // The Rect holds a line, not a box: it runs from (left, top) to (right, bottom). Height 100 and
  // thickness 20 put the two edges at 100 + 10 = 110 and 100 - 10 = 90 from the line's middle. Ten
  // segments need 11 points for each edge, so the polygon has 22.
  qv::DrawTieCurve(m_renderer, kRed, Rect{100, 200, 1100, 400}, 100, 20, 10, 1.8);

  const std::vector<Point> points = OnlyPolygon();
  ASSERT_EQ(points.size(), 22u);
  // Indexes 0 to 10 run along the outer edge and 11 to 21 return along the inner one, so i and 21
  // - i share an x. Both edges meet on the line at its ends, which is why 10 and 11 are equal, as
  // are 0 and 21.
  EXPECT_EQ(points[0], (Point{100, 200}));
  EXPECT_EQ(points[10], (Point{1100, 400}));
  EXPECT_EQ(points[11], (Point{1100, 400}));
  EXPECT_EQ(points[21], (Point{100, 200}));
  // The middle of the line is (600, 300): outer edge 110 away, inner 90.
  EXPECT_EQ(points[5], (Point{600, 410}));
  EXPECT_EQ(points[16], (Point{600, 390}));
  // h(1) = 0.4575...: 110 * h rounds to 50, 90 * h to 41.
  EXPECT_EQ(points[1], (Point{200, 270}));
  EXPECT_EQ(points[20], (Point{200, 261}));
  ExpectFilledWith(m_renderer.CallsOf(RenderOp::Polygon)[0], kRed);
}

TEST_F(NotationDrawingTest, TieCurveWithAHeightBelowOneBendsTheOtherWayWithTheEdgesExchanged) {
  qv::DrawTieCurve(m_renderer, kRed, Rect{0, 0, 1000, 0}, -100, 20, 10, 1.8);

  const std::vector<Point> points = OnlyPolygon();
  ASSERT_EQ(points.size(), 22u);
  // The first edge is still the one farther from the line: -100 - 10 = -110 on the way out and
  // -100 + 10 = -90 on the way back. Adding half the thickness whatever the sign would give -90
  // first.
  EXPECT_EQ(points[5], (Point{500, -110}));
  EXPECT_EQ(points[16], (Point{500, -90}));
}

TEST_F(NotationDrawingTest, ArcsThatCannotBeComputedDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double height;
    double thickness;
    int segments;
    double chord;
  };
  // The order is height, thickness, segments, chord. The chord is measured on a circle of radius
  // 1, so its size cannot exceed the diameter 2, and 0 leaves no arc to scale. In the last case
  // 1.7e308 + 0.85e308 is beyond the largest double, about 1.8e308, so inputs that are finite
  // themselves still give an infinite edge.
  const Case cases[] = {
      {100, 20, 0, 1.8},  {100, 20, -3, 1.8},  {100, 20, 10, 2.5}, {100, 20, 10, -2.5},
      {100, 20, 10, 0.0}, {100, 20, 10, nan},  {nan, 20, 10, 1.8}, {100, inf, 10, 1.8},
      // Finite, but height + thickness / 2 overflows.
      {1.7e308, 1.7e308, 10, 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.height << " " << c.thickness << " " << c.segments << " " << c.chord);
    // Each case starts from an empty recording, so a call made by one case cannot also fail the
    // cases after it.
    m_renderer.Clear();
    qv::DrawTieCurve(m_renderer, kRed, Rect{0, 0, 1000, 0}, c.height, c.thickness, c.segments, c.chord);
    // This clip is far wider than the line and far higher than an arc of height 100, so for such
    // arcs an empty recording comes from the refused values and not from clipping.
    qv::DrawClippedArc(m_renderer, kRed, Rect{0, 0, 1000, 0}, Rect{-5000, -5000, 5000, 5000}, c.height, c.thickness,
                       c.segments, c.chord);
    EXPECT_THAT(m_renderer.Calls(), IsEmpty());
  }
  // A chord of exactly 2 is a half circle: still drawn.
  qv::DrawTieCurve(m_renderer, kRed, Rect{0, 0, 1000, 0}, 100, 20, 10, 2.0);
  EXPECT_EQ(OnlyPolygon().size(), 22u);
}

TEST_F(NotationDrawingTest, ClippedArcKeepsThePointsInsideTheHalfOpenClip) {
  // Outer edge x: 0, 100, ... 1000; the clip takes x 200..400 inclusive and
  // y up to 110, so of the inner edge (max 90) too.
  qv::DrawClippedArc(m_renderer, kRed, Rect{0, 0, 1000, 0}, Rect{200, 0, 400, 110}, 100, 20, 10, 1.8);
  const std::vector<Point> points = OnlyPolygon();
  std::vector<int> xs;
  for (const Point& p : points) {
    xs.push_back(p.x);
  }
  // The points left from both edges form one polygon in the order of the whole arc: the outer edge
  // at 200, 300, 400, then the inner edge back at 400, 300, 200.
  EXPECT_THAT(xs, ElementsAre(200, 300, 400, 400, 300, 200));
  ExpectFilledWith(m_renderer.CallsOf(RenderOp::Polygon)[0], kRed);

  m_renderer.Clear();
  // The clip begins at x = 2000 and the arc ends at 1000. With no point left, no call at all is
  // expected, not a polygon without points.
  qv::DrawClippedArc(m_renderer, kRed, Rect{0, 0, 1000, 0}, Rect{2000, 0, 3000, 110}, 100, 20, 10, 1.8);
  EXPECT_THAT(m_renderer.Calls(), IsEmpty());
}

TEST_F(NotationDrawingTest, CurvedTupletBracketLeavesTheGapForTheNumber) {
  // 350 and 650 bound the space for the number. The bracket is one arc over the whole line, drawn
  // as two clipped pieces, so both pieces keep the curve of the full arc.
  qv::DrawTupletBracket(m_renderer, kRed, Rect{0, 0, 1000, 0}, 350, 650, 100, 20, 10, 12, 1.8);

  const auto polygons = m_renderer.PointsOf(RenderOp::Polygon);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_FALSE(polygons[0].empty());
  EXPECT_FALSE(polygons[1].empty());
  for (const Point& p : polygons[0]) {
    // Points lie 100 apart in x, so the left piece can reach no farther than 300. The space left
    // open is therefore wider than the 300 units asked for.
    EXPECT_LE(p.x, 350);
  }
  for (const Point& p : polygons[1]) {
    EXPECT_GE(p.x, 650);
  }
  // Ends included: the clip runs to x1 + 1.
  EXPECT_EQ(polygons[0].front(), (Point{0, 0}));
  // The right piece takes its outer edge at 700, 800, 900 and 1000, so index 3 is the end of the
  // line.
  EXPECT_EQ(polygons[1][3], (Point{1000, 0}));

  // A margin too small for the arc's height clips the arc away.
  m_renderer.Clear();
  qv::DrawTupletBracket(m_renderer, kRed, Rect{0, 0, 1000, 0}, 350, 650, 100, 20, 10, 1, 1.8);
  // Between its ends the arc is nowhere closer to the line than 41 (the inner edge at x = 100), so
  // a bound of 10 admits points at the ends only. The loop also accepts that no polygon was drawn.
  for (const auto& polygon : m_renderer.PointsOf(RenderOp::Polygon)) {
    for (const Point& p : polygon) {
      EXPECT_LE(p.y, 10);
    }
  }
}

TEST_F(NotationDrawingTest, BeamBarsAreHalfTheThicknessApartByThreeQuartersAndShiftTheLine) {
  Rect line{100, 100, 300, 200};
  // The arguments after the line are two bars, the x range 100 to 300, side 1, the colour,
  // thickness 8 and stem width 4. The line is changed in place: half the stem, 2, is added to both
  // x values before the bars are placed.
  qv::DrawBeamBars(m_renderer, line, 2, 100, 300, 1, kRed, 8, 4);

  EXPECT_EQ(line, (Rect{102, 100, 302, 200}));
  const auto polygons = m_renderer.PointsOf(RenderOp::Polygon);
  // Each bar is 8 / 2 = 4 high and starts 8 * 3 / 4 = 6 below the one before: 100 to 104, then 106
  // to 110. The corners run along the line first and then back along the other edge.
  EXPECT_THAT(polygons, ElementsAre(ElementsAre(Point{102, 100}, Point{302, 200}, Point{302, 204}, Point{102, 104}),
                                    ElementsAre(Point{102, 106}, Point{302, 206}, Point{302, 210}, Point{102, 110})));
  ExpectFilledWith(m_renderer.CallsOf(RenderOp::Polygon)[0], kRed);
}

TEST_F(NotationDrawingTest, BeamBarsOnTheOtherSideStackUpwardsAndShiftLeft) {
  Rect line{100, 100, 300, 200};
  // Side 0 turns both signs round: the line moves 2 to the left, and the bars grow towards smaller
  // y, 100 to 96 and then 94 to 90.
  qv::DrawBeamBars(m_renderer, line, 2, 100, 300, 0, kRed, 8, 4);

  EXPECT_EQ(line, (Rect{98, 100, 298, 200}));
  EXPECT_THAT(m_renderer.PointsOf(RenderOp::Polygon),
              ElementsAre(ElementsAre(Point{98, 100}, Point{298, 200}, Point{298, 196}, Point{98, 96}),
                          ElementsAre(Point{98, 94}, Point{298, 194}, Point{298, 190}, Point{98, 90})));
}

TEST_F(NotationDrawingTest, BeamBarsBetweenTheEndsTakeTheLinesYTruncated) {
  Rect line{100, 100, 300, 201};
  // The x range moves with the line, from 150..250 to 152..252. The offsets from the line's left
  // end, now 102, stay 50 and 150, and the y values are interpolated from these.
  qv::DrawBeamBars(m_renderer, line, 1, 150, 250, 1, kRed, 8, 4);
  // At 152: 100 + 101 * 50 / 200 = 125.25; at 252: 175.75.
  EXPECT_THAT(m_renderer.PointsOf(RenderOp::Polygon),
              ElementsAre(ElementsAre(Point{152, 125}, Point{252, 175}, Point{252, 179}, Point{152, 129})));
}

TEST_F(NotationDrawingTest, BeamBarsOfExtremeSizesAreHeldAtTheEndsOfTheRangeAndNeverLoopOn) {
  const int big = std::numeric_limits<int>::max();
  Rect line{100, big - 10, 300, big - 10};
  // Half the thickness is 500000000, and adding it to big - 10 would overflow an int. The y values
  // have to stop at the largest int instead of wrapping to negative ones.
  qv::DrawBeamBars(m_renderer, line, 3, 100, 300, 1, kRed, 1000000000, big);
  EXPECT_EQ(line.right, 300 + big / 2);  // shifted by half the stem
  for (const auto& polygon : m_renderer.PointsOf(RenderOp::Polygon)) {
    for (const Point& p : polygon) {
      // The comparison holds for exactly two values: the line's own y, or the end of the range.
      EXPECT_EQ(p.y, p.y == big - 10 ? big - 10 : big);
    }
  }
  Rect other{100, 0, 300, 0};
  // The bar count is the largest int, so the loop has to end early once further bars cannot move.
  // The limit of 100 also covers the polygons of the first call, which are still recorded.
  qv::DrawBeamBars(m_renderer, other, big, 100, 300, 0, kRed, std::numeric_limits<int>::min(), 4);
  EXPECT_LT(m_renderer.PointsOf(RenderOp::Polygon).size(), 100u);
}

TEST_F(NotationDrawingTest, BeamBarsWithoutBarsStillShiftTheLineButAnEmptyRangeDoesNot) {
  Rect line{100, 100, 300, 200};
  // No bars are asked for, but the x range is valid, so the line is still shifted by half the
  // stem. Code that uses the line afterwards gets the same position with or without bars.
  qv::DrawBeamBars(m_renderer, line, 0, 100, 300, 1, kRed, 8, 4);
  EXPECT_EQ(line, (Rect{102, 100, 302, 200}));
  EXPECT_THAT(m_renderer.Calls(), IsEmpty());

  Rect same{100, 100, 300, 200};
  qv::DrawBeamBars(m_renderer, same, 2, 150, 150, 1, kRed, 8, 4);
  Rect vertical{100, 100, 100, 200};
  // A line of width 0 has no slope to interpolate with. It is left alone like the one with an
  // empty x range, and neither is shifted.
  qv::DrawBeamBars(m_renderer, vertical, 2, 150, 250, 1, kRed, 8, 4);
  EXPECT_EQ(same, (Rect{100, 100, 300, 200}));
  EXPECT_EQ(vertical, (Rect{100, 100, 100, 200}));
  EXPECT_THAT(m_renderer.Calls(), IsEmpty());
}

TEST_F(NotationDrawingTest, BeamStemRunsFromTheNoteToTheBeamInsideTheHead) {
  const Rect line{100, 100, 300, 200};
  // Pen width 5; head width 12 moves the stem 3 into the head.
  qv::DrawBeamStem(m_renderer, line, Point{150, 300}, 1, kRed, 20, 12, 1.0);
  qv::DrawBeamStem(m_renderer, line, Point{150, 300}, 0, kRed, 20, 12, 1.0);

  const auto lines = m_renderer.CallsOf(RenderOp::Line);
  ASSERT_EQ(lines.size(), 2u);
  // At x = 153 the beam line is at 100 + 53 / 2 = 126.5, and at x = 147 at 123.5. The expected
  // ends are 126 and 124, in both cases the even neighbour.
  EXPECT_THAT(lines[0].points, ElementsAre(Point{153, 298}, Point{153, 126}));
  EXPECT_THAT(lines[1].points, ElementsAre(Point{147, 302}, Point{147, 124}));
  EXPECT_EQ(lines[0].pen.width, 5.0f);
  EXPECT_FALSE(lines[0].pen.fill);
  EXPECT_EQ(lines[0].pen.colour, kRed);

  m_renderer.Clear();
  // A beam line of width 0 gives no y for the stem's end, and a scale that is not finite gives no
  // pen width, so nothing may reach the renderer.
  qv::DrawBeamStem(m_renderer, Rect{100, 100, 100, 200}, Point{150, 300}, 1, kRed, 20, 12, 1.0);
  qv::DrawBeamStem(m_renderer, line, Point{150, 300}, 1, kRed, 20, 12, std::numeric_limits<double>::quiet_NaN());
  qv::DrawBeamStem(m_renderer, line, Point{150, 300}, 1, kRed, 20, 12, std::numeric_limits<double>::infinity());
  EXPECT_THAT(m_renderer.Calls(), IsEmpty());
}

TEST_F(NotationDrawingTest, StraightTupletBracketHasHooksAndASymmetricGap) {
  // Only the left edge of the opening, 180, is passed. The left arm is 180 - 100 = 80 long, and
  // the right arm gets the same length, so it ends at 300 - 80 = 220. Both hooks go 10 down from
  // the line; the arms run at that depth and follow its slope, to 110 + 16 = 126 and 150 - 16 =
  // 134.
  qv::DrawTupletBracketLines(m_renderer, kRed, Rect{100, 100, 300, 140}, 180, 10, 1.0);

  // r = 40 * 80 / 200 = 16.
  EXPECT_THAT(m_renderer.PointsOf(RenderOp::Line),
              ElementsAre(ElementsAre(Point{100, 100}, Point{100, 110}), ElementsAre(Point{100, 110}, Point{180, 126}),
                          ElementsAre(Point{300, 140}, Point{300, 150}),
                          ElementsAre(Point{300, 150}, Point{220, 134})));
  EXPECT_EQ(m_renderer.CallsOf(RenderOp::Line)[0].pen.width, 5.0f);

  m_renderer.Clear();
  qv::DrawTupletBracketLines(m_renderer, kRed, Rect{100, 100, 100, 140}, 180, 10, 1.0);
  qv::DrawTupletBracketLines(m_renderer, kRed, Rect{100, 100, 300, 140}, 180, 10,
                             std::numeric_limits<double>::quiet_NaN());
  EXPECT_THAT(m_renderer.Calls(), IsEmpty());
}

TEST_F(NotationDrawingTest, OctaveLineDashesTwoThirdsOfThePeriodWhileTheyFit) {
  // With a period of 30, dashes of 20 start at 0, 30 and 60. The next would run from 90 to 110,
  // past the end at 100, and is left out rather than shortened.
  qv::DrawOctaveLine(m_renderer, Point{0, 50}, 100, 3.0f, kRed, 30);

  EXPECT_THAT(m_renderer.PointsOf(RenderOp::Line),
              ElementsAre(ElementsAre(Point{0, 50}, Point{20, 50}), ElementsAre(Point{30, 50}, Point{50, 50}),
                          ElementsAre(Point{60, 50}, Point{80, 50})));
  EXPECT_EQ(m_renderer.CallsOf(RenderOp::Line)[0].pen.width, 3.0f);
  // The dashes are separate solid lines, so the pen's own dash style stays 0.
  EXPECT_EQ(m_renderer.CallsOf(RenderOp::Line)[0].pen.dashStyle, 0);

  // A dash that ends exactly at the end is drawn.
  m_renderer.Clear();
  // The third argument is a length, not an end position: the line runs from 10 to 90, and its
  // dashes start at 10, 40 and 70.
  qv::DrawOctaveLine(m_renderer, Point{10, 0}, 80, 1.0f, kRed, 30);
  EXPECT_EQ(m_renderer.PointsOf(RenderOp::Line).back(), (std::vector<Point>{{70, 0}, {90, 0}}));
}

TEST_F(NotationDrawingTest, OctaveLineWithoutAPositivePeriodDrawsNothing) {
  // A period of 0 would never move on to the next dash, and a negative one would move away from
  // the end. Both have to return before the first line.
  qv::DrawOctaveLine(m_renderer, Point{0, 50}, 100, 1.0f, kRed, 0);
  qv::DrawOctaveLine(m_renderer, Point{0, 50}, 100, 1.0f, kRed, -30);
  EXPECT_THAT(m_renderer.Calls(), IsEmpty());
}

TEST_F(NotationDrawingTest, SelectionMarkIsATwoPixelSquareThatPrintersNeverSee) {
  m_renderer.SetOutputDeviceType(OutputDeviceType::Printer);
  qv::DrawSelectionMark(m_renderer, Point{100, 100}, kRed);
  EXPECT_THAT(m_renderer.Drawn(), IsEmpty());

  for (const OutputDeviceType type : {OutputDeviceType::Screen, OutputDeviceType::Metafile}) {
    m_renderer.Clear();
    m_renderer.SetOutputDeviceType(type);
    // Ten logical units per device pixel.
    m_renderer.SetWorldMapping(qv::WorldMapping{10, 10, 1, 1, 0, 0, 0, 0, false});
    // The mark reaches two device pixels to each side of the point. At ten units a pixel that is
    // 20, so the square runs from 80 to 120.
    qv::DrawSelectionMark(m_renderer, Point{100, 100}, Colour(0x80102030u));

    const auto drawn = m_renderer.Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].op, RenderOp::Rectangle);
    EXPECT_EQ(drawn[0].rect, (Rect{80, 80, 120, 120}));
    EXPECT_EQ(drawn[0].pen.width, 0.0f);
    EXPECT_TRUE(drawn[0].pen.fill);
    EXPECT_EQ(drawn[0].pen.fillColour, Colour(0x80102030u));
    // Only the outline is lightened. The fill keeps the colour it was given, including its alpha.
    EXPECT_EQ(drawn[0].pen.colour, qv::LightenColour(Colour(0x80102030u), 0.8));
  }
}

TEST_F(NotationDrawingTest, BarLineIsAFilledRectangleWithAnOptionalCentreLine) {
  // The width is halved as an integer, so 5 gives 2 on each side of x = 100, the same 98 to 102
  // shape that a width of 4 gives round its own x.
  qv::DrawBarLines(m_renderer, Point{100, 20}, 80, 5, kRed, false);
  qv::DrawBarLines(m_renderer, Point{200, 20}, 80, 4, kRed, true);

  const auto drawn = m_renderer.Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].op, RenderOp::FillRect);
  EXPECT_EQ(drawn[0].rect, (Rect{98, 20, 102, 100}));
  EXPECT_EQ(drawn[0].colour, kRed);
  EXPECT_EQ(drawn[1].rect, (Rect{198, 20, 202, 100}));
  // The centre line has to come after the rectangle, or the fill would cover it.
  EXPECT_EQ(drawn[2].op, RenderOp::Line);
  EXPECT_THAT(drawn[2].points, ElementsAre(Point{200, 20}, Point{200, 100}));
  EXPECT_EQ(drawn[2].pen.width, 1.0f);
}

TEST(LightenColourTest, MovesEachChannelTowardWhiteByTheClampedFactorAndKeepsAlpha) {
  struct Case {
    std::uint32_t colour;
    double factor;
    std::uint32_t expected;
  };
  // A channel c becomes c + (255 - c) * factor, truncated, with the factor held to 0..1. So 1.5
  // and infinity act as 1, -1 acts as 0, and NaN leaves the colour as it was.
  const Case cases[] = {
      {0x80102030u, 1.5, 0x80FFFFFFu},
      {0x80102030u, 1.0, 0x80FFFFFFu},
      {0x80102030u, 0.0, 0x80102030u},
      {0x80102030u, -1.0, 0x80102030u},
      // 0.8: (255 - 16) * 0.8 + 16 = 207.2, 210.4 for 32, 213.6 for 48.
      {0xFF102030u, 0.8, 0xFFCFD2D5u},
      // 127.5 truncates.
      {0x00000000u, 0.5, 0x007F7F7Fu},
      {0xFF102030u, std::numeric_limits<double>::quiet_NaN(), 0xFF102030u},
      {0xFF102030u, std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.colour << " by " << c.factor);
    EXPECT_EQ(qv::LightenColour(Colour(c.colour), c.factor).GetArgb(), c.expected);
  }
}

TEST(DisplayTypeKindTest, WholeObjectsArePrimaryExtrasAreExtraAndPartsAreNeither) {
  struct Case {
    DisplayObjectType type;
    bool primary;
    bool extra;
  };
  // The two predicates are not opposites. A part such as TieLeft is false for both, so a false
  // answer from one says nothing about the other.
  const Case cases[] = {
      {DisplayObjectType::Note, true, false},         {DisplayObjectType::HiddenObject, true, false},
      {DisplayObjectType::EndOfSong, true, false},    {DisplayObjectType::TieLeft, false, false},
      {DisplayObjectType::RegionEnd, false, false},   {DisplayObjectType::RegionTo, false, false},
      {DisplayObjectType::NoteAccident, false, false}, {DisplayObjectType::NoteStem, false, true},
      {DisplayObjectType::BarNumber, false, true},    {DisplayObjectType::EndOfSongExtra, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(qv::IsPrimaryDisplayType(c.type), c.primary);
    EXPECT_EQ(qv::IsExtraDisplayType(c.type), c.extra);
  }
}

}  // namespace
