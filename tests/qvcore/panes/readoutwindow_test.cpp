/*
 * Checks how the real readout turns a tick into bar, beat and rest, and how it paints the result.
 * Ticks reach it directly through ShowTick, through a published play tick, or through a marker
 * move that makes the strip refresh its panes.
 */
#include "qvcore/panes/readoutwindow.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/qvcore/panes/play_panes_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv {
namespace {

using test::RecordingRenderer;
using test::RenderOp;

class ReadoutTest : public test::PlayPanesFixture {
 protected:
  // Until a test adds a time signature, bars are counted by these defaults, here 4/4.
  ReadoutTest() {
    context.GetControlFlags().defaultNumerator = 4;
    context.GetControlFlags().defaultDenominator = 4;
  }
  // Ticks of the song's crotchet.
  const Tick c = env.song->GetCrotchetDuration();
};

TEST_F(ReadoutTest, ShowsBarBeatAndTickCountingBarsAndBeatsFromOne) {
  struct Row {
    Tick tick;
    std::string fourFour;
    std::string threeFour;
  };
  // At 4 * c + 5 a 4/4 bar is just complete, giving 2:1:5; in 3/4 the first bar ends at 3 * c, so
  // one beat and 5 ticks are left over: 2:2:5.
  const std::vector<Row> rows{
      {0, "1:1:0", "1:1:0"},
      {-1, "1:1:0", "1:1:0"},  // an unplaced marker's tick shows the start
      {c - 1, "1:1:" + std::to_string(c - 1), "1:1:" + std::to_string(c - 1)},
      {3 * c, "1:4:0", "2:1:0"},
      {4 * c + 5, "2:1:5", "2:2:5"},
  };
  for (const Row& row : rows) {
    readout->ShowTick(row.tick);
    EXPECT_EQ(readout->GetText(), row.fourFour) << row.tick;
  }
  AddTimeSig(0, 3, 4);
  for (const Row& row : rows) {
    readout->ShowTick(row.tick);
    EXPECT_EQ(readout->GetText(), row.threeFour) << row.tick;
  }
}

TEST_F(ReadoutTest, FollowsPlaybackAndShowsThePlayFromMarkerWhenRefreshed) {
  EXPECT_EQ(PeerOf(*readout).params.name, "Readout");
  EXPECT_TRUE(PeerOf(*readout).params.border);
  env.notifier.Notify(PropertyId::PlayTick, std::to_string(4 * c));
  EXPECT_EQ(readout->GetText(), "2:1:0");
  EXPECT_FALSE(PeerOf(*readout).invalidated.empty());
  // Moving the marker refreshes the strip's panes.
  markers->SetPlayFrom(c + 7);
  // One crotchet and 7 ticks from the start is the second beat of the first bar.
  EXPECT_EQ(readout->GetText(), "1:2:7");
}

TEST_F(ReadoutTest, PaintsItsTextOnTheSunkenSurface) {
  readout->ShowTick(c);
  struct Row {
    int height;
    int y;
  };
  // The expected y is half the height left over by the 14 pixel font: (28 - 14) / 2 = 7, and 15
  // leaves 0 after truncation. At 10 the text would start above the pane, so it is held at 0.
  for (const Row& row : std::vector<Row>{{28, 7}, {15, 0}, {10, 0}}) {
    SCOPED_TRACE(row.height);
    Resize(*readout, 70, row.height);
    RecordingRenderer renderer;
    readout->Paint(renderer, {0, 0, 70, row.height});
    const auto fills = renderer.CallsOf(RenderOp::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (geom::Rect<int>{0, 0, 70, row.height}));
    EXPECT_EQ(fills[0].colour, kSunken);
    const auto texts = renderer.CallsOf(RenderOp::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1:2:0");
    EXPECT_THAT(texts[0].points, ::testing::ElementsAre(geom::Point<int>{2, row.y}));
    EXPECT_EQ(texts[0].colour, kInk);
    EXPECT_EQ(texts[0].align, graphics::TextAlign::TopLeft);
    EXPECT_EQ(texts[0].font.face, "Arial");
    EXPECT_EQ(texts[0].font.size, 14.0f);
    EXPECT_FALSE(texts[0].font.bold);
  }
}

}  // namespace
}  // namespace qv
