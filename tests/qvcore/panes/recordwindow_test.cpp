/*
 * Checks how the record bar maps the two record markers to pixels, and how a drag maps them back
 * to ticks. Marker changes reach the bar through the strip; a release stores the range in the
 * marker set, and the tests compare the stored ticks, the pixel places and the painted triangles.
 */
#include "qvcore/panes/recordwindow.h"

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
using P = geom::Point<int>;

// A bar 448 by 10 pixels: with the margin of 24 the song's length spreads
// over 400 pixels from x 24.
class RecordWindowTest : public test::PlayPanesFixture {
 protected:
  // 448 less two margins of 24 leaves 400 pixels, so in a song of 400 ticks the marker for tick t
  // sits at x 24 + t.
  RecordWindowTest() { Resize(*range, 448, 10); }
  void SetRecordRange(Tick from, Tick to) {
    markers->SetRecordFrom(from);
    markers->SetRecordTo(to);
  }
  void Drag(int from, int to) {
    range->MouseDown({from, 5}, MouseModifier::None);
    range->MouseMove({to, 5}, MouseModifier::None);
    range->MouseUp({to, 5}, MouseModifier::None);
  }
  // Paints the bar afresh and returns the triangles in the order drawn, having checked the
  // background and the colours on the way.
  std::vector<std::vector<P>> MarkersPainted() {
    RecordingRenderer renderer;
    range->Paint(renderer, {0, 0, 448, 10});
    const auto fills = renderer.CallsOf(RenderOp::FillRect);
    EXPECT_EQ(fills.size(), 1u);
    // Uses at, since a failed size check above does not end the function: a missing fill then
    // throws instead of being read out of bounds.
    EXPECT_EQ(fills.at(0).colour, kRaised);
    for (const auto& marker : renderer.CallsOf(RenderOp::Polygon)) {
      EXPECT_EQ(marker.pen.colour, kInk);
      EXPECT_TRUE(marker.pen.fill);
      EXPECT_EQ(marker.pen.fillColour, kInk);
    }
    return renderer.PointsOf(RenderOp::Polygon);
  }
};

TEST_F(RecordWindowTest, PlacesTheMarkersOverTheSongsLengthBetweenTheMargins) {
  EXPECT_EQ(PeerOf(*range).params.name, "Record");
  EXPECT_FALSE(PeerOf(*range).params.border);
  EXPECT_EQ(range->GetMargin(), 24);
  // An empty song, and a song whose record markers are not placed, show
  // both at the left margin.
  EXPECT_EQ(range->GetStartX(), 24);
  EXPECT_EQ(range->GetEndX(), 24);
  markers->SetPlayTo(400);
  EXPECT_EQ(range->GetStartX(), 24);
  EXPECT_EQ(range->GetEndX(), 24);
  struct Row {
    Tick songEnd;
    Tick from;
    Tick to;
    int startX;
    int endX;
  };
  const std::vector<Row> rows{
      {400, 100, 300, 124, 324},
      {800, 100, 300, 74, 174},
      {300, 100, 200, 157, 290},  // 157.3 and 290.7, truncated
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.songEnd);
    SetRecordRange(row.from, row.to);
    // Set after the record markers, because the song's length is its highest tick: a record marker
    // left beyond the new end would stretch it.
    markers->SetPlayTo(row.songEnd);
    EXPECT_EQ(range->GetStartX(), row.startX);
    EXPECT_EQ(range->GetEndX(), row.endX);
  }
  Resize(*range, 248, 10);
  // Now 200 pixels span the 300 ticks: 24 + 66.7 and 24 + 133.3, truncated.
  EXPECT_EQ(range->GetStartX(), 90);
  EXPECT_EQ(range->GetEndX(), 157);
}

TEST_F(RecordWindowTest, DraggingTheStartPastTheEndStoresTheRangeSwapped) {
  markers->SetPlayTo(400);
  SetRecordRange(100, 300);
  // The start marker is at 124; a press 2 pixels beside it still takes hold.
  range->MouseDown({122, 5}, MouseModifier::None);
  EXPECT_TRUE(PeerOf(*range).mouseCaptured);
  // Taking hold shows the marker's tick.
  EXPECT_EQ(readout->GetText(), "1:1:100");
  range->MouseMove({400, 5}, MouseModifier::None);
  // The marker goes to the pointer itself; the 2 pixels by which the press missed it are not
  // carried along.
  EXPECT_EQ(range->GetStartX(), 400);
  // The left triangle is drawn first, though during this drag it is the end marker. Each has its
  // tip on the marker's x and its base 3 pixels to either side.
  EXPECT_THAT(MarkersPainted(), ElementsAre(ElementsAre(P{324, 0}, P{321, 9}, P{327, 9}),
                                            ElementsAre(P{400, 0}, P{397, 9}, P{403, 9})));
  range->MouseUp({400, 5}, MouseModifier::None);
  EXPECT_FALSE(PeerOf(*range).mouseCaptured);
  // The dragged start stands at 400 - 24 = 376, past the end at 300, so the release exchanges them
  // to keep from before to.
  EXPECT_EQ(markers->GetRecordFrom(), 300);
  EXPECT_EQ(markers->GetRecordTo(), 376);
  EXPECT_EQ(range->GetStartX(), 324);
  EXPECT_EQ(range->GetEndX(), 400);
  EXPECT_THAT(MarkersPainted(), ElementsAre(ElementsAre(P{324, 0}, P{321, 9}, P{327, 9}),
                                            ElementsAre(P{400, 0}, P{397, 9}, P{403, 9})));

  // Dragged beyond the right margin the end marker stops at the song's end.
  Drag(400, 1000);
  EXPECT_EQ(markers->GetRecordFrom(), 300);
  EXPECT_EQ(markers->GetRecordTo(), 400);
  EXPECT_THAT(model->playedFrom, IsEmpty());
}

TEST_F(RecordWindowTest, WhereTheMarkersMeetThePressTakesTheEndMarker) {
  markers->SetPlayTo(400);
  SetRecordRange(100, 102);
  // The markers are at 124 and 126, both within reach of the press. The end goes to tick 50 - 24 =
  // 26, before the start at 100, so the range is stored as 26 to 100.
  Drag(124, 50);
  EXPECT_EQ(markers->GetRecordFrom(), 26);
  EXPECT_EQ(markers->GetRecordTo(), 100);
  // While playing the readout keeps following playback.
  model->playing = true;
  env.notifier.Notify(PropertyId::PlayTick, "7");
  range->MouseDown({124, 5}, MouseModifier::None);
  // Taking hold of this marker would otherwise have shown its tick, 100.
  EXPECT_EQ(readout->GetText(), "1:1:7");
}

TEST_F(RecordWindowTest, AReleaseAwayFromTheMarkersWritesTheRangeBackFromTheirPlaces) {
  markers->SetPlayTo(300);
  range->MouseDown({200, 5}, MouseModifier::None);
  // No marker was taken, so the mouse is not captured, yet the release below still writes the
  // range.
  EXPECT_FALSE(PeerOf(*range).mouseCaptured);
  range->MouseUp({200, 5}, MouseModifier::None);
  // Unplaced markers are placed at the song's start.
  EXPECT_EQ(markers->GetRecordFrom(), 0);
  EXPECT_EQ(markers->GetRecordTo(), 0);
  EXPECT_TRUE(markers->IsSet(*markers->GetRecordToMarker()));

  // 100 and 200 sit at x 157 and 290, which read back as 99.75 and 199.5:
  // both round to the nearest tick, halves away from zero.
  SetRecordRange(100, 200);
  range->MouseDown({200, 5}, MouseModifier::None);
  range->MouseUp({200, 5}, MouseModifier::None);
  // Truncating instead would give 99 and 199, and each such click would shift the range towards
  // the start.
  EXPECT_EQ(markers->GetRecordFrom(), 100);
  EXPECT_EQ(markers->GetRecordTo(), 200);
}

TEST_F(RecordWindowTest, AnEmptySongHidesTheMarkers) {
  EXPECT_THAT(MarkersPainted(), IsEmpty());
  markers->SetPlayTo(400);
  EXPECT_THAT(MarkersPainted(), ElementsAre(ElementsAre(P{24, 0}, P{21, 9}, P{27, 9}),
                                            ElementsAre(P{24, 0}, P{21, 9}, P{27, 9})));
}

}  // namespace
}  // namespace qv
