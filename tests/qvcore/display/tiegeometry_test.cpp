/*
 * Checks where the ends, the middle and the apex of ties, slurs and triplet brackets land, against
 * exact points. Each test places notes through the fixture, joins them with a connector and asks
 * TieGeometry for a point: the base point comes from the notes, gaps and offsets then move it, and
 * the middle and the apex follow from both ends. Y grows downwards, so a connector above its notes
 * has the smaller values. Later tests cover how a failed request passes its error on, how each
 * failing site is logged once, and how huge stored values are held inside the range of an int.
 */
#include "qvcore/display/tiegeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/qvcore/display/tie_display_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Point = geom::Point<int>;
constexpr auto kGeometryScreen = graphics::OutputDeviceType::Screen;

// Add turns a connector kind into the matching fixture call, so a table of cases can carry the
// kind as plain data.
class TieGeometryTest : public TieDisplayFixture {
 protected:
  enum class Kind { Tie, Slur, Triplet };

  std::shared_ptr<TieImpl> Add(Kind kind, const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to,
                               int orientation) {
    switch (kind) {
      case Kind::Tie:
        return AddTie(from, to, orientation);
      case Kind::Slur:
        return AddSlur(from, to, orientation);
      case Kind::Triplet:
        return AddTriplet(from, to, orientation);
    }
    // Reached only by a value outside the three enumerators. The table test dereferences the
    // result at once, so a new kind needs its own case above.
    return nullptr;
  }
};

// Base points by kind, side, stem and head flip. The start note stands at x
// 1000 with its head on the middle line (1600); L 100, head width 130.
TEST_F(TieGeometryTest, BasePointsFollowTheKindTheSideTheStemAndTheFlippedHead) {
  // Stem ends are measured from real notes, so the expected points follow the stem length instead
  // of fixing it. The length is signed: 1600 minus it must land above the head for a stem up and
  // below it for a stem down, which makes it negative there.
  const int stemUp = 1600 - AddNote(0, 41, Orientation::Up)->GetStemLength(true);
  const int stemDown = 1600 - AddNote(0, 41, Orientation::Down)->GetStemLength(true);
  // Without these two checks a stem of no length would put its end on the head, and the slur and
  // bracket cases could no longer tell the two apart.
  ASSERT_LT(stemUp, 1600);
  ASSERT_GT(stemDown, 1600);
  struct Case {
    const char* what;
    Kind kind;
    int orientation;
    Orientation stem;
    bool flipped;
    Point start;
  };
  // Ties and slurs keep half a line gap from the head or stem end (1600 - 50 = 1550). Brackets
  // keep 75 from a head (1600 - 75 = 1525) but 25 from a stem end, where they also shift half a
  // head width, 65: right for a stem up (1065), left for a stem down (935). A flipped head moves
  // the point by the whole 130.
  const Case cases[] = {
      {"tie above", Kind::Tie, 1, Orientation::Up, false, {1000, 1550}},
      {"tie below", Kind::Tie, 0, Orientation::Up, false, {1000, 1650}},
      {"tie, flipped head, stem up", Kind::Tie, 1, Orientation::Up, true, {1130, 1550}},
      {"tie, flipped head, stem down", Kind::Tie, 1, Orientation::Down, true, {870, 1550}},
      {"slur above a stem up starts from the stem end", Kind::Slur, 1, Orientation::Up, false, {1000, stemUp - 50}},
      {"slur below a stem up starts from the head", Kind::Slur, 0, Orientation::Up, false, {1000, 1650}},
      {"slur below a stem down", Kind::Slur, 0, Orientation::Down, false, {1000, stemDown + 50}},
      {"bracket below a stem down", Kind::Triplet, 0, Orientation::Down, false, {935, stemDown + 25}},
      {"bracket above a stem down", Kind::Triplet, 1, Orientation::Down, false, {1000, 1525}},
      {"bracket above a stem up", Kind::Triplet, 1, Orientation::Up, false, {1065, stemUp - 25}},
      {"bracket below a flipped stem up", Kind::Triplet, 0, Orientation::Up, true, {1130, 1675}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto connector = Add(c.kind, AddNote(0, 41, c.stem, c.flipped), AddNote(960, 41), c.orientation);
    const auto base = TieGeometry::BaseStartPos(&context, *connector, kGeometryScreen, true);
    // Stops the test here when no point came back, since the next line dereferences it.
    ASSERT_TRUE(base);
    EXPECT_EQ(*base, c.start);
    // With every gap and offset at zero the end points are the base points.
    EXPECT_EQ(*TieGeometry::StartPos(&context, *connector, kGeometryScreen), c.start);
  }
  // The end's flip rule: right of a stem up, left of a stem down.
  const auto from = AddNote(0, 41);
  // Tick 960 stands at x 1240, so the flipped end lies at 1240 + 130 = 1370 for a stem up and 1240
  // - 130 = 1110 for a stem down.
  EXPECT_EQ(*TieGeometry::BaseEndPos(&context, *AddTie(from, AddNote(960, 41, Orientation::Up, true), 1),
                                     kGeometryScreen, true),
            (Point{1370, 1550}));
  EXPECT_EQ(*TieGeometry::BaseEndPos(&context, *AddTie(from, AddNote(960, 41, Orientation::Down, true), 1),
                                     kGeometryScreen, true),
            (Point{1110, 1550}));
}

TEST_F(TieGeometryTest, GapsMoveTheEndsAwayFromTheNotesAndOffsetsSideways) {
  // Gaps and offsets count tenths of the line gap of 100. The start gap 15 lifts 1550 to 1400 and
  // the end gap 5 lifts it to 1500; the offsets 7 and -3 move x by 70 and -30.
  auto up = AddTie(AddNote(0, 41), AddNote(960, 41), 1, 15, 5);
  up->SetStartHorizOffset(7);
  up->SetEndHorizOffset(-3);
  EXPECT_EQ(*TieGeometry::StartPos(&context, *up, kGeometryScreen), (Point{1070, 1400}));
  EXPECT_EQ(*TieGeometry::EndPos(&context, *up, kGeometryScreen), (Point{1210, 1500}));
  EXPECT_EQ(*TieGeometry::MidPos(&context, *up, kGeometryScreen), (Point{1140, 1450}));
  // Height 20 tenths of 100 above: the apex 200 over the middle.
  EXPECT_EQ(TieGeometry::CurveHeight(*up), -200);
  EXPECT_EQ(*TieGeometry::ApexPos(&context, *up, kGeometryScreen), (Point{1140, 1250}));

  // The same gaps push the other way for a tie below: 1650 + 150 = 1800 and 1650 + 50 = 1700. The
  // middle is then at 1750, and the height of 200 is added to reach 1950.
  auto down = AddTie(AddNote(0, 41), AddNote(960, 41), 0, 15, 5);
  EXPECT_EQ(*TieGeometry::StartPos(&context, *down, kGeometryScreen), (Point{1000, 1800}));
  EXPECT_EQ(*TieGeometry::EndPos(&context, *down, kGeometryScreen), (Point{1240, 1700}));
  EXPECT_EQ(*TieGeometry::ApexPos(&context, *down, kGeometryScreen), (Point{1120, 1950}));
}

TEST_F(TieGeometryTest, CurveHeightAndThicknessFromTheLineGap) {
  struct Case {
    int lineGap;
    int orientation;
    int midOffset;
    int height;
    int thickness;
  };
  // The sign comes from the orientation: negative above, positive below. The thickness does not
  // depend on the side, and a line gap of zero flattens both values to 0.
  const Case cases[] = {
      {10, 1, 25, -25, 2},
      {10, 0, 25, 25, 2},
      // The product is divided once: 45 / 10, not 1 x 3.
      {15, 0, 3, 4, 3},
      {15, 1, 3, -4, 3},
      {0, 1, 25, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lineGap << " " << c.orientation << " " << c.midOffset);
    context.lineGap = c.lineGap;
    // Made directly, so the height is stored as given.
    const auto tie = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, AddNote(0, 41),
                                 AddNote(960, 41), c.orientation, 0, 0, c.midOffset);
    EXPECT_EQ(TieGeometry::CurveHeight(*tie), c.height);
    EXPECT_EQ(TieGeometry::CurveThickness(*tie), c.thickness);
  }
}

TEST_F(TieGeometryTest, NaturalCurvatureAndTheGapThatKeepsAnEndInItsBand) {
  struct Curvature {
    Point a;
    Point b;
    int lineGap;
    int expected;
  };
  // The result stays between 20 and 60 however near or far the points are. It depends on the
  // straight distance: (60, 80) is 100 long and gives the same 25 as a level 100. A line gap of
  // zero or less gives 0 instead of dividing by it, and the last row's distance does not fit in an
  // int.
  const Curvature curvatures[] = {
      {{0, 0}, {100, 0}, 10, 25},  {{0, 0}, {10, 0}, 10, 20},
      {{0, 0}, {1000, 0}, 10, 60}, {{0, 0}, {60, 80}, 10, 25},
      {{5, 5}, {5, 5}, 10, 20},    {{0, 0}, {100, 0}, 0, 0},
      {{0, 0}, {100, 0}, -4, 0},   {{std::numeric_limits<int>::min(), 0}, {std::numeric_limits<int>::max(), 0}, 1, 60},
  };
  for (const Curvature& c : curvatures) {
    EXPECT_EQ(TieGeometry::NaturalCurvature(c.a, c.b, c.lineGap), c.expected) << c.b.x << " " << c.lineGap;
  }

  struct Band {
    int y;
    YBand band;
    int orientation;
    int lineGap;
    int expected;
  };
  // The gap is the distance from the end to the band's edge on the connector's side, in tenths of
  // a line gap, held between 0 and 200. With a line gap of 10 both units agree: 900 - 883 = 17. No
  // band gives the full 200, and a line gap of zero gives 0. The last row spans the whole int
  // range, so the difference needs a wider type.
  const Band bands[] = {
      {500, std::nullopt, 1, 10, 200},
      {500, std::pair{600, 900}, 1, 10, 0},    // above the band's top already
      {650, std::pair{600, 900}, 1, 10, 50},   // 50 below the top, up
      {650, std::pair{600, 900}, 0, 10, 200},  // 250 above the bottom, held at 200
      {880, std::pair{600, 900}, 0, 10, 20},
      {883, std::pair{600, 900}, 0, 10, 17},
      {650, std::pair{600, 900}, 1, 0, 0},
      {std::numeric_limits<int>::min(), std::pair{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}, 0,
       1, 200},
  };
  for (const Band& b : bands) {
    EXPECT_EQ(TieGeometry::GapToBand({0, b.y}, b.band, b.orientation, b.lineGap), b.expected) << b.y;
  }
}

TEST_F(TieGeometryTest, FailuresPassTheErrorOnAndEachSiteIsReportedOnce) {
  auto tie = AddTie(AddNote(0, 41), AddNote(960, 41), 1);
  const auto noContext = TieGeometry::StartPos(nullptr, *tie, kGeometryScreen);
  ASSERT_FALSE(noContext);
  EXPECT_EQ(noContext.error().Message(), "context cannot be null in TieGeometry::StartPos");
  // The apex is built on the start point, so the message still names StartPos, where the failure
  // arose.
  EXPECT_EQ(TieGeometry::ApexPos(nullptr, *tie, kGeometryScreen).error().Message(),
            "context cannot be null in TieGeometry::StartPos");
  EXPECT_EQ(TieGeometry::EndPos(nullptr, *tie, kGeometryScreen).error().Message(),
            "context cannot be null in TieGeometry::EndPos");

  // An end beyond the rulers: the layout's error, logged at most once for
  // the whole run whichever test met the site first.
  LogCapture log;
  auto lost = AddTie(AddNote(9000, 41), AddNote(9960, 41), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(TieGeometry::StartPos(&context, *lost, kGeometryScreen));
    EXPECT_FALSE(TieGeometry::MidPos(&context, *lost, kGeometryScreen));
  }
  EXPECT_LE(log.Find(spdlog::level::err, "TieBaseStartPos could not place its endpoint").size(), 1u);
  // Brackets never report.
  EXPECT_FALSE(TieGeometry::StartPos(&context, *AddTriplet(AddNote(9000, 41), AddNote(9960, 41), 1), kGeometryScreen));
  EXPECT_TRUE(log.Find(spdlog::level::err, "Triplet").empty());

  const Error error("no ruler holds tick 9000");
  // The registry remembers sites for the whole run, so these site names must not be used by
  // another test, or the exact count below would fail.
  ReportEndpointAskFailed(error, "site A of the geometry test");
  ReportEndpointAskFailed(error, "site A of the geometry test");
  ReportEndpointAskFailed(error, "site B of the geometry test");
  const auto lines = log.Find(spdlog::level::err, "of the geometry test could not place");
  // Three reports from two sites leave two lines: the second one for site A is dropped, though its
  // error is the same object.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message,
            "tie geometry: site A of the geometry test could not place its endpoint (reported once per site)");
  EXPECT_TRUE(log.Contains(spdlog::level::err, "no ruler holds tick 9000"));
}

TEST_F(TieGeometryTest, TheReportRegistryReportsASiteOnceAcrossThreads) {
  LogCapture log;
  std::vector<std::thread> threads;
  // 400 calls race for one site. Looking the site up and recording it must be one step, or two
  // threads could both find it new and both log.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) ReportEndpointAskFailed(Error("raced"), "the raced site");
    });
  }
  // The threads must have finished before the log is counted.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(log.Find(spdlog::level::err, "the raced site could not place").size(), 1u);
}

TEST_F(TieGeometryTest, ValuesFromADocumentNeverOverflowAndATieToItselfIsAPoint) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // A document's values are stored as given, however large.
  auto huge = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, AddNote(0, 41),
                          AddNote(960, 41), 1, kMax, kMax, kMax);
  EXPECT_EQ(huge->GetStartGap(), kMax);
  // 100 x 2147483647 / 10 is about ten times what an int holds, so the height is held at the
  // lowest int.
  EXPECT_EQ(TieGeometry::CurveHeight(*huge), kMin);
  // The gap's distance is held at the highest int first; taking it from 1550 then still fits, so
  // the result is exact and not held.
  EXPECT_EQ(TieGeometry::StartPos(&context, *huge, kGeometryScreen)->y, 1550 - kMax);
  const auto apex = TieGeometry::ApexPos(&context, *huge, kGeometryScreen);
  ASSERT_TRUE(apex);
  EXPECT_EQ(apex->y, kMin);

  auto below = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, AddNote(0, 41),
                           AddNote(960, 41), 0, kMax, kMax, kMin);
  // Below the note the same distance is added to 1650, which passes the highest int and is held
  // there.
  EXPECT_EQ(TieGeometry::StartPos(&context, *below, kGeometryScreen)->y, kMax);
  // A negative stored height below the notes points upwards, so this one is held at the lowest int
  // although the tie lies below.
  EXPECT_EQ(TieGeometry::CurveHeight(*below), kMin);

  auto note = AddNote(0, 41);
  auto self = AddTie(note, note, 1);
  const auto s = TieGeometry::StartPos(&context, *self, kGeometryScreen);
  ASSERT_TRUE(s);
  EXPECT_EQ(*TieGeometry::EndPos(&context, *self, kGeometryScreen), *s);
  EXPECT_EQ(*TieGeometry::MidPos(&context, *self, kGeometryScreen), *s);
  // A distance of zero still gives the lower limit of 20, not a flat curve.
  EXPECT_EQ(TieGeometry::NaturalCurvature(*s, *s, 100), 20);
}

}  // namespace
}  // namespace qv::test
