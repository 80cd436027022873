#include "qvcore/panes/playbar.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/qvcore/panes/play_panes_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::RecordingRenderer;
using test::RenderOp;

// A bar 436 by 16 pixels: arrow boxes [0, 16) and [420, 436), a thumb 4
// wide whose left edge runs over 400 pixels from x 16, so with a 400-tick
// song (one tick a unit) the thumb at t has its left edge at 16 + t.
class PlayBarTest : public test::PlayPanesFixture {
 protected:
  PlayBarTest() {
    Resize(*bar, 436, 16);
    SetSongEnd(400);
  }
  void Publish(Tick tick) { env.notifier.Notify(PropertyId::PlayTick, std::to_string(tick)); }
  void Click(int x) {
    bar->MouseDown({x, 8}, MouseModifier::None);
    bar->MouseUp({x, 8}, MouseModifier::None);
  }
  void Drag(int from, int to) {
    bar->MouseDown({from, 8}, MouseModifier::None);
    bar->MouseMove({to, 8}, MouseModifier::None);
    bar->MouseUp({to, 8}, MouseModifier::None);
  }
};

TEST_F(PlayBarTest, ScalesTheSongBelow32000UnitsAndPlacesTheThumbAtPlayFrom) {
  EXPECT_EQ(PeerOf(*bar).params.name, "PlayBar");
  EXPECT_FALSE(PeerOf(*bar).params.border);
  struct Row {
    Tick songEnd;
    Tick playFrom;
    int divisor;
    int rangeEnd;
    int smallStep;
    int thumb;
  };
  const std::vector<Row> rows{
      {0, 0, 1, 0, 1, 0},
      {64000, 30001, 3, 21333, 106, 10000},
      {31999, 31999, 1, 31999, 159, 31999},
      {32000, 7, 2, 16000, 80, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.songEnd);
    markers->SetPlayFrom(0);
    SetSongEnd(row.songEnd);
    // Moving a marker rescales through the play window.
    markers->SetPlayFrom(row.playFrom);
    EXPECT_EQ(bar->GetDivisor(), row.divisor);
    EXPECT_EQ(bar->GetRangeEnd(), row.rangeEnd);
    EXPECT_EQ(bar->GetSmallStep(), row.smallStep);
    EXPECT_EQ(bar->GetLargeStep(), 10 * row.smallStep);
    EXPECT_EQ(bar->GetThumb(), row.thumb);
  }
  // Play.Tick places the thumb by the same divisor, within the bar: a
  // recording goes on past the song's end.
  Publish(32000);
  EXPECT_EQ(bar->GetThumb(), 16000);
  Publish(-5);
  EXPECT_EQ(bar->GetThumb(), 0);
  Publish(40000);
  EXPECT_EQ(bar->GetThumb(), 16000);
}

TEST_F(PlayBarTest, AClickStepsOnlyTheThumbAndAPressOnTheThumbStepsNothing) {
  struct Row {
    int from;
    int x;
    int thumb;
  };
  // The thumb at 100 covers [116, 120) and is taken hold of in [112, 124).
  const std::vector<Row> rows{
      {100, 5, 98},     // left arrow: small step of 2
      {100, 430, 102},  // right arrow
      {100, 50, 80},    // track left of the thumb: large step of 20
      {100, 300, 120},  // track right of it
      {100, 111, 80},   {100, 124, 120},  // just outside the widened thumb
      {100, 112, 100},  {100, 123, 100},  // on it
      {1, 5, 0},        {399, 430, 400},  // held at the ends of the range
      {10, 20, 0},      {390, 415, 400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "from " << row.from << " at x " << row.x);
    Publish(row.from);
    Click(row.x);
    EXPECT_EQ(bar->GetThumb(), row.thumb);
    EXPECT_EQ(readout->GetText(), "1:1:" + std::to_string(row.from));
  }
  EXPECT_THAT(model->playedFrom, ElementsAre(100, 100));
}

TEST_F(PlayBarTest, WhileTheButtonIsHeldPlaybackMovesNeitherTheThumbNorTheReadout) {
  model->playing = true;
  Publish(100);
  EXPECT_EQ(readout->GetText(), "1:1:100");
  bar->MouseDown({5, 8}, MouseModifier::None);
  EXPECT_TRUE(PeerOf(*bar).mouseCaptured);
  Publish(200);
  play->OnPlayTick(250, true);
  EXPECT_FALSE(bar->SetPlayTick(260));
  EXPECT_EQ(bar->GetThumb(), 98);
  EXPECT_EQ(readout->GetText(), "1:1:100");
  // Let go off the bar: the release still comes here.
  bar->MouseUp({-40, 30}, MouseModifier::None);
  EXPECT_FALSE(PeerOf(*bar).mouseCaptured);
  Publish(200);
  EXPECT_EQ(bar->GetThumb(), 200);
  EXPECT_EQ(readout->GetText(), "1:1:200");
  EXPECT_THAT(model->playedFrom, IsEmpty());
}

TEST_F(PlayBarTest, LettingGoOfADraggedThumbPlaysFromThereButNeverBeyondTheSongEnd) {
  struct Row {
    Tick songEnd;
    int to;
    Tick playFrom;
  };
  const std::vector<Row> rows{
      {0, 1000, 0},  // an empty range still spans one unit
      {400, 1000, 400},
      {400, 216, 200},
      {400, -50, 0},
      {64000, 1000, 63999},
      {64000, 216, 31998},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.songEnd << " to x " << row.to);
    SetSongEnd(row.songEnd);
    Publish(0);
    model->playedFrom.clear();
    Drag(16, row.to);
    EXPECT_THAT(model->playedFrom, ElementsAre(row.playFrom));
    EXPECT_FALSE(PeerOf(*bar).mouseCaptured);
  }
  // The dropped thumb stays until playback says otherwise.
  EXPECT_EQ(bar->GetThumb(), 10666);
}

TEST_F(PlayBarTest, PaintsTheTrackAndThumbAndTheArrowsOnlyWhileHovered) {
  Publish(100);
  RecordingRenderer plain;
  bar->Paint(plain, {0, 0, 436, 16});
  const auto fills = plain.CallsOf(RenderOp::FillRect);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].rect, (geom::Rect<int>{0, 0, 436, 16}));
  EXPECT_EQ(fills[0].colour, kRaised);
  EXPECT_EQ(fills[1].rect, (geom::Rect<int>{16, 0, 420, 16}));
  EXPECT_EQ(fills[1].colour, kSunken);
  EXPECT_EQ(fills[2].rect, (geom::Rect<int>{116, 0, 120, 16}));
  EXPECT_EQ(fills[2].colour, kBorder);
  EXPECT_THAT(plain.CallsOf(RenderOp::Polygon), IsEmpty());

  PeerOf(*bar).invalidated.clear();
  bar->MouseMove({200, 8}, MouseModifier::None);
  EXPECT_EQ(PeerOf(*bar).invalidated.size(), 1u);
  RecordingRenderer hovered;
  bar->Paint(hovered, {0, 0, 436, 16});
  const auto arrows = hovered.CallsOf(RenderOp::Polygon);
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_THAT(arrows[0].points, ElementsAre(geom::Point<int>{10, 4}, geom::Point<int>{10, 12}, geom::Point<int>{6, 8}));
  EXPECT_THAT(arrows[1].points,
              ElementsAre(geom::Point<int>{426, 4}, geom::Point<int>{426, 12}, geom::Point<int>{430, 8}));
  for (const auto& arrow : arrows) {
    EXPECT_EQ(arrow.pen.colour, kInk);
    EXPECT_TRUE(arrow.pen.fill);
    EXPECT_EQ(arrow.pen.fillColour, kInk);
  }
  const auto boxes = hovered.CallsOf(RenderOp::FillRect);
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[3].rect, (geom::Rect<int>{0, 0, 16, 16}));
  EXPECT_EQ(boxes[4].rect, (geom::Rect<int>{420, 0, 436, 16}));

  bar->OnMouseLeave();
  RecordingRenderer left;
  bar->Paint(left, {0, 0, 436, 16});
  EXPECT_THAT(left.CallsOf(RenderOp::Polygon), IsEmpty());

  // A bar without height neither paints nor steps.
  Resize(*bar, 436, 0);
  RecordingRenderer flat;
  bar->Paint(flat, {0, 0, 436, 0});
  EXPECT_THAT(flat.Drawn(), IsEmpty());
  Click(300);
  EXPECT_EQ(bar->GetThumb(), 100);
}

}  // namespace
}  // namespace qv
