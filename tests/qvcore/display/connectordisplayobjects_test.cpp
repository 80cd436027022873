#include "qvcore/display/connectordisplayobjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaytie.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/tie_display_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;
using Point = geom::Point<int>;
using Rect = geom::Rect<int>;
constexpr auto kConnectorScreen = graphics::OutputDeviceType::Screen;

class ConnectorDisplayObjectsTest : public TieDisplayFixture {
 protected:
  std::vector<DisplayablePtr> Displays(const std::shared_ptr<IMusicObjectBase>& object,
                                       graphics::OutputDeviceType device = kConnectorScreen) {
    return DisplayObjectFactory::CreateDisplaysFor(&context, object, device);
  }
  static std::vector<Kind> Kinds(const std::vector<DisplayablePtr>& objects) {
    std::vector<Kind> kinds;
    for (const auto& object : objects) kinds.push_back(object->GetType());
    return kinds;
  }
};

// One system: the curve anchored at the apex with a rectangle half a gap
// around both ends and the apex, then the two ends. The ties stand at x 1000
// and 1240 with heads on the middle line (1600); height 20 tenths of 100.
TEST_F(ConnectorDisplayObjectsTest, InOneSystemACurveAndItsTwoEnds) {
  const int stemUp = 1600 - AddNote(0, 41)->GetStemLength(true);
  struct Case {
    const char* what;
    std::shared_ptr<TieImpl> connector;
    std::vector<Kind> kinds;
    Point start;
    Point end;
    int apexY;
    Rect startRect;
    Rect endRect;
  };
  const Case cases[] = {
      {"tie above",
       AddTie(AddNote(0, 41), AddNote(960, 41), 1),
       {Kind::Tie, Kind::TieLeft, Kind::TieRight},
       {1000, 1550},
       {1240, 1550},
       1350,
       {1000, 1550, 1000, 1550},
       {1240, 1550, 1240, 1550}},
      {"slur below, with the tie's codes",
       AddSlur(AddNote(0, 41), AddNote(960, 41), 0),
       {Kind::Tie, Kind::TieLeft, Kind::TieRight},
       {1000, 1650},
       {1240, 1650},
       1850,
       {1000, 1650, 1000, 1650},
       {1240, 1650, 1240, 1650}},
      {"bracket above stems up: its ends are a gap wide, outwards",
       AddTriplet(AddNote(0, 41), AddNote(960, 41), 1),
       {Kind::Triplet, Kind::TripletLeft, Kind::TripletRight},
       {1065, stemUp - 25},
       {1305, stemUp - 25},
       stemUp - 225,
       {965, stemUp - 75, 1065, stemUp + 25},
       {1305, stemUp - 75, 1405, stemUp + 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const auto objects = Displays(c.connector);
    ASSERT_EQ(Kinds(objects), c.kinds);
    const Point apex{(c.start.x + c.end.x) / 2, c.apexY};
    EXPECT_EQ(objects[0]->GetPosition(), apex);
    EXPECT_EQ(objects[0]->GetRect(), (Rect{c.start.x - 50, std::min(c.start.y, c.apexY) - 50, c.end.x + 50,
                                           std::max(c.start.y, c.apexY) + 50}));
    EXPECT_EQ(objects[1]->GetPosition(), c.start);
    EXPECT_EQ(objects[1]->GetRect(), c.startRect);
    EXPECT_EQ(objects[2]->GetPosition(), c.end);
    EXPECT_EQ(objects[2]->GetRect(), c.endRect);
    for (const auto& object : objects) {
      EXPECT_EQ(object->GetRuler(), first);
      EXPECT_EQ(object->GetMusicObject(), c.connector);
      EXPECT_EQ(object->GetIndex(), -1);
    }
    const bool triplet = c.kinds[0] == Kind::Triplet;
    EXPECT_EQ(std::dynamic_pointer_cast<DisplayTriplet>(objects[0]) != nullptr, triplet);
    EXPECT_NE(std::dynamic_pointer_cast<DisplayTie>(objects[0]), nullptr);
    // The apex lies left of the 25 mm margin (1250): logged, still made.
    EXPECT_TRUE(log.Contains(spdlog::level::err, "Attempted to add tie out of bounds"));
  }
}

// A tie down from x 1900 in the first system to x 1060 in the second,
// height 200: two half curves and the end of each in its own system; the
// first half ends at its system's closing bar line.
TEST_F(ConnectorDisplayObjectsTest, AcrossASystemBreakFourObjectsEachHalfInItsSystem) {
  auto tie = AddTie(AddNote(3600, 41), AddNote(4080, 41), 0);
  const auto objects = Displays(tie);
  ASSERT_EQ(Kinds(objects), (std::vector<Kind>{Kind::Tie, Kind::TieLeft, Kind::Tie, Kind::TieRight}));
  EXPECT_EQ(objects[0]->GetPosition(), (Point{1930, 1850}));
  EXPECT_EQ(objects[0]->GetRect(), (Rect{1800, 1250, kFirstSystemEnd + 100, 2250}));
  EXPECT_EQ(objects[1]->GetPosition(), (Point{1900, 1650}));
  // The second half from two gaps left of its system's start (1000).
  EXPECT_EQ(objects[2]->GetPosition(), (Point{930, 3850}));
  EXPECT_EQ(objects[2]->GetRect(), (Rect{700, 3250, 1160, 4250}));
  EXPECT_EQ(objects[3]->GetPosition(), (Point{1060, 3650}));
  const std::vector<std::shared_ptr<Ruler>> rulers = {first, first, second, second};
  for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->GetRuler(), rulers[i]) << i;

  // A bracket's halves take the same places, above: the first half's
  // rectangle reaches the height and two gaps beyond it either way.
  auto bracket = AddTriplet(AddNote(3600, 41, Orientation::Down), AddNote(4080, 41, Orientation::Down), 1);
  const auto halves = Displays(bracket);
  ASSERT_EQ(Kinds(halves), (std::vector<Kind>{Kind::Triplet, Kind::TripletLeft, Kind::Triplet, Kind::TripletRight}));
  EXPECT_EQ(halves[0]->GetRect(), (Rect{1800, 1525 - 200 - 400, kFirstSystemEnd + 100, 1525 + 400}));
  EXPECT_EQ(halves[1]->GetRect(), (Rect{1800, 1475, 1900, 1575}));
}

TEST_F(ConnectorDisplayObjectsTest, EndsStoredTheWrongWayRoundArePlacedInTickOrderAndTheSongIsUntouched) {
  auto early = AddNote(3600, 41);
  auto late = AddNote(4080, 41);
  auto reversed = AddTie(late, early, 0);
  const auto before = DumpSong(*env.song);
  const auto objects = Displays(reversed);
  // The first half still runs from the earlier note, whose part is the
  // connector's end part; the later note keeps the start part.
  ASSERT_EQ(Kinds(objects), (std::vector<Kind>{Kind::Tie, Kind::TieRight, Kind::Tie, Kind::TieLeft}));
  EXPECT_EQ(objects[1]->GetPosition(), (Point{1900, 1650}));
  EXPECT_EQ(objects[3]->GetPosition(), (Point{1060, 3650}));
  EXPECT_EQ(objects[0]->GetRuler(), first);
  EXPECT_EQ(reversed->GetTieFrom(), late);
  EXPECT_EQ(DumpSong(*env.song), before);

  // In one system the curve's rectangle still runs left to right.
  const auto one = Displays(AddTie(AddNote(960, 41), AddNote(0, 41), 1));
  ASSERT_EQ(Kinds(one), (std::vector<Kind>{Kind::Tie, Kind::TieLeft, Kind::TieRight}));
  EXPECT_EQ(one[0]->GetRect().left, 950);
  EXPECT_EQ(one[0]->GetRect().right, 1290);
  EXPECT_EQ(one[1]->GetPosition().x, 1240);
}

TEST_F(ConnectorDisplayObjectsTest, ConnectorsThatAreNotShownGetNothing) {
  auto from = AddNote(0, 41);
  auto to = AddNote(960, 41);
  auto tie = AddTie(from, to, 1);
  auto open =
      Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, from, nullptr, 1, 0, 0, 20);
  EXPECT_TRUE(Displays(open).empty());

  // Off the current ruler: a ruler of another stave is current.
  auto other = AddStave("Other");
  auto elsewhere = MakeRuler(5000, 6000, other, other, {RuleMark(1000, 0, RuleMarkType::Bar)}, 0, 3840);
  layout.SetCurrentRuler(elsewhere);
  EXPECT_TRUE(Displays(tie).empty());
  layout.SetCurrentRuler(first);

  stave->SetHidden(true);
  EXPECT_TRUE(Displays(tie).empty());
  EXPECT_EQ(Displays(tie, graphics::OutputDeviceType::Printer).size(), 3u);
  stave->SetHidden(false);

  // One end on the page is enough; none is nothing.
  pageDetails->SetPageTicks(1, 960, 7680);
  EXPECT_EQ(Displays(tie).size(), 3u);
  pageDetails->SetPageTicks(1, 3840, 7680);
  EXPECT_TRUE(Displays(tie).empty());
}

TEST_F(ConnectorDisplayObjectsTest, ANextSystemWithoutAStartPositionDropsBothHalves) {
  auto broken =
      MakeRuler(3000, 4200, stave, stave,
                {RuleMark(1100, 4000, RuleMarkType::Bar), RuleMark(1960, 7680, RuleMarkType::Bar)}, 3840, 7680);
  layout.ClearRulers();
  layout.AddRuler(first);
  layout.AddRuler(broken);
  layout.SetCurrentRuler(first);
  auto tie = AddTie(AddNote(3600, 41), AddNote(4800, 41), 0);
  LogCapture log;
  EXPECT_TRUE(Displays(tie).empty());
  EXPECT_EQ(log.Find(spdlog::level::err, "lowRuleMark").size(), 1u);
}

}  // namespace
}  // namespace qv::test
