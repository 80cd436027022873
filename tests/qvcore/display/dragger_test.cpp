/*
 * Checks the text of a tick position, and pitch drags that end with nothing drawn. The refused
 * drags look alike from outside, so each is told by its own debug message: no score position, a
 * song that has gone, a tick without a ruler. The last drag uses the same object with a usable
 * position, and the song's dump shows that it left no trace.
 */
#include "qvcore/display/dragger.h"

#include <gtest/gtest.h>

#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcore/display/beam_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

TEST(FormatTickPositionTest, RelativeAndOneBasedForms) {
  // The last argument is added to bar and beat but not to the tick: 3, 1, 0 becomes 4:2:0.
  EXPECT_EQ(FormatTickPosition(BarBeatTick(3, 1, 0, true, 1)), "+4:2:0");
  EXPECT_EQ(FormatTickPosition(BarBeatTick(3, 1, 0, false, 0)), "3:1:0");
  // The bar's sum passes the range of a 32-bit int and must not wrap.
  EXPECT_EQ(FormatTickPosition(BarBeatTick(2147483647, 0, 5, false, 1)), "2147483648:1:5");
}

using DraggerTest = BeamFixture;

TEST_F(DraggerTest, ThePreviewIsATemporaryDisplayObjectAtTheAnchor) {
  auto object = env.MakeObject(960, 41);
  object->SetStave(stave);
  const CursorPos over({0, 0}, {1300, 1580}, {1240, 1580}, ScorePos(960, system1, stave, 41));
  LogCapture log;

  Dragger dragger;
  dragger.DragWithPitch(renderer, context, env.song, CursorPos(), 2, object);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "DragWithPitch: no score coordinate, the pointer is not over a stave"));
  dragger.DragWithPitch(renderer, context, std::weak_ptr<ISong>(), over, 2, object);
  EXPECT_TRUE(log.Contains(spdlog::level::debug,
                           "DragWithPitch: the song has gone, so there is nothing to draw the drag against"));
  dragger.DragWithPitch(renderer, context, env.song, over.WithScorePos(ScorePos(99999, system1, stave, 41)), 2,
                        object);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "DragWithPitch: no ruler at tick 99999, so the drag has nowhere to sit"));
  // An object without a display class of its own gets a plain display
  // object, which shows nothing; nothing stays behind.
  const auto before = DumpSong(*env.song);
  dragger.DragWithPitch(renderer, context, env.song, over, 2, object);
  EXPECT_TRUE(renderer.Drawn().empty());
  EXPECT_EQ(DumpSong(*env.song), before);
}

}  // namespace
}  // namespace qv::test
