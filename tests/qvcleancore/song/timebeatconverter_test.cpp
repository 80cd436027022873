/*
 * Exercises the conversion between ticks and milliseconds along a song's tempo marks. A converter
 * walks the globals list, keeps the current mark and the next one, and changes its rate as it
 * passes a mark. The rate is tempo times crotchet duration divided by 60000, so a tempo of 120
 * with 240 ticks gives 0.48 ticks per millisecond. Questions may go backwards, in which case the
 * walk starts again. The remaining tests cover values that would otherwise divide by zero, go
 * negative or leave the int range.
 */
#include "qvcleancore/song/timebeatconverter.h"

#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/objects/tempo.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class TimeBeatConverterTest : public ::testing::Test {
 protected:
  // Points the context at the environment's song, notifier and undo manager, so that tempo marks
  // and static calls work on the same song. The expected times throughout rest on 240 ticks to a
  // crotchet.
  TimeBeatConverterTest() {
    m_context.song = m_env.song;
    m_context.notifier = &m_env.notifier;
    m_context.undoManager = &m_env.undoManager;
    m_context.crotchetDuration = 240;
  }

  // A tempo mark inserted after the marks of its tick, never merged.
  void AddTempo(Tick tick, int tempo) {
    m_env.song->AddToList(
        std::make_shared<Tempo>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick, tempo), 0);
  }
  // Another kind of globals entry, which the converter passes over.
  void AddTimeSig(Tick tick) {
    m_env.song->AddToList(m_env.MakeObject({tick, 0, ObjectType::TimeSig, ListType::GlobalsList, nullptr, nullptr}), 0);
  }
  void SetDefaultTempo(int tempo) {
    m_context.config->SetInt("Defaults.Tempo", tempo);
    // Writing the setting is not enough: the context has to reload before a converter sees the new
    // default.
    m_context.ReloadControlFlags();
  }
  TimeBeatConverter Make(Tick startTick = 0) {
    // The converter is given a pointer to the song's globals list, so the song must outlive it.
    return TimeBeatConverter(&m_context, &m_env.song->GetGlobalsList(), startTick);
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
};

TEST_F(TimeBeatConverterTest, WithoutMarksTheDefaultTempoGivesTheRateAndTicksRoundToTheNearest) {
  EXPECT_DOUBLE_EQ(TimeBeatConverter::TicksPerMillisecond(120, 240), 0.48);
  auto converter = Make();
  EXPECT_DOUBLE_EQ(converter.GetTicksPerMs(), 0.48);
  EXPECT_EQ(converter.GetTime(480, false), 1000);
  EXPECT_EQ(converter.GetTick(1000, false), 480);
  // 1001 ms is 480.48 ticks and rounds down, while 1002 ms is 480.96 and rounds up.
  EXPECT_EQ(converter.GetTick(1001, false), 480);
  EXPECT_EQ(converter.GetTick(1002, false), 481);
  // With no mark ahead, the next position is the end marker, so the walk has a limit to compare
  // with.
  EXPECT_EQ(converter.GetNext().tick, TimeBeatConverter::kEndTick);
}

TEST_F(TimeBeatConverterTest, ATempoChangeMidSongSlowsTheTicksAfterIt) {
  AddTimeSig(0);
  AddTempo(480, 60);
  AddTimeSig(960);
  auto converter = Make();
  EXPECT_EQ(converter.GetTime(240, false), 500);
  EXPECT_EQ(converter.GetTime(480, false), 1000);
  // The first 480 ticks take 1000 ms at 0.48. The other 240 run at 0.24 and take another 1000.
  EXPECT_EQ(converter.GetTime(720, false), 2000);
  EXPECT_EQ(converter.GetTime(1200, false), 4000);
  EXPECT_EQ(converter.GetTick(500, false), 240);
  // 1000 ms reach the mark at 480, and the remaining 500 ms add 500 * 0.24 = 120 ticks.
  EXPECT_EQ(converter.GetTick(1500, false), 600);
  EXPECT_EQ(converter.GetTick(2000, false), 720);
  // Going back in time starts again from tick 0 and answers the same.
  EXPECT_EQ(converter.GetTick(999, false), 480);
  EXPECT_EQ(converter.GetTime(720, true), 2000);
}

TEST_F(TimeBeatConverterTest, OfTwoMarksAtTickZeroTheLaterInTheListHolds) {
  AddTempo(0, 100);
  AddTempo(0, 80);
  auto converter = Make();
  EXPECT_EQ(converter.GetCurrent().tempo, 80);
  // 80 * 240 / 60000 is 0.32, so 320 ticks take 1000 ms. With the first mark of 100 the rate would
  // be 0.4.
  EXPECT_DOUBLE_EQ(converter.GetTicksPerMs(), 0.32);
  EXPECT_EQ(converter.GetTime(320, false), 1000);
}

TEST_F(TimeBeatConverterTest, AConverterStartedAtATickCountsTimeFromThatTick) {
  auto converter = Make(480);
  EXPECT_EQ(converter.GetTick(0, false), 480);
  // The two calls are not each other's inverse when the start is not 0: GetTime(480) gives 1000,
  // but GetTick(1000) gives 960, which is 480 ticks past the start.
  EXPECT_EQ(converter.GetTime(480, false), 1000);
  EXPECT_EQ(converter.GetTick(1000, false), 960);

  AddTempo(960, 60);
  auto slower = Make(480);
  EXPECT_EQ(slower.GetTick(1000, false), 960);
  // The mark at 960 is reached after 1000 ms, and the second 1000 ms add 240 ticks at the slower
  // rate.
  EXPECT_EQ(slower.GetTick(2000, false), 1200);
}

TEST_F(TimeBeatConverterTest, AskingForAnEarlierTickResetsAndTruncatesTheTime) {
  AddTempo(480, 60);
  auto converter = Make();
  EXPECT_EQ(converter.GetTime(960, false), 3000);
  // 100 / 0.48 is 208.33. The rate must be back at the one before the mark, since 0.24 would give
  // 416.
  EXPECT_EQ(converter.GetTime(100, false), 208);
}

TEST_F(TimeBeatConverterTest, TimeSpansFollowTheCurrentSongAndAreNeverNegative) {
  EXPECT_EQ(TimeBeatConverter::GetTimeSpan(&m_context, 0, 0), 0);
  // The arguments are a length and then a start tick. A negative length gives 0, not a negative
  // time.
  EXPECT_EQ(TimeBeatConverter::GetTimeSpan(&m_context, -240, 480), 0);
  EXPECT_EQ(TimeBeatConverter::GetTimeSpan(&m_context, 240, 0), 500);
  EXPECT_EQ(TimeBeatConverter::GetTimeSpan(nullptr, 240, 0), 0);
  AddTempo(480, 60);
  // The span runs from 240 to 720 and crosses the mark: 240 ticks take 500 ms before it and 1000
  // ms after it.
  EXPECT_EQ(TimeBeatConverter::GetTimeSpan(&m_context, 480, 240), 1500);
  // No overflow at the far end of the tick range.
  EXPECT_GE(TimeBeatConverter::GetTimeSpan(&m_context, 2147483647, 2147483000), 0);
  m_context.song.reset();
  // Without a song the default tempo applies. The mark at 480 would have made this 1000.
  EXPECT_EQ(TimeBeatConverter::GetTimeSpan(&m_context, 240, 480), 500);
}

TEST_F(TimeBeatConverterTest, PositionsOutOfRangeAreLoggedAndAnswerZeroAndTheConverterStaysUsable) {
  test::LogCapture log;
  auto converter = Make(480);
  EXPECT_EQ(converter.GetTime(-1, false), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "Beat out of range"));
  // Counted back from the start at 480, 1000 ms are worth 480 ticks, so -1001 falls before tick 0.
  EXPECT_EQ(converter.GetTick(-1001, false), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "Time out of range"));
  // The end marker is itself out of range, so the upper limit is exclusive.
  EXPECT_EQ(converter.GetTime(TimeBeatConverter::kEndTick, false), 0);
  EXPECT_EQ(log.Find(spdlog::level::err, "Beat out of range").size(), 2u);

  // The same converter must still give the usual answers after three refused questions.
  EXPECT_EQ(converter.GetTime(480, false), 1000);
  EXPECT_EQ(converter.GetTick(0, false), 480);
}

TEST_F(TimeBeatConverterTest, AFarTickIsHeldToTheIntRangeInsteadOfOverflowing) {
  SetDefaultTempo(1);
  auto converter = Make();
  // At a tempo of 1 the rate is 0.004, so this tick lies more than 500 billion ms away. The answer
  // stops at the largest int.
  EXPECT_EQ(converter.GetTime(2147483000, false), 2147483647);
}

TEST_F(TimeBeatConverterTest, ATempoOfZeroOrBelowPlaysAtTheDefaultTempo) {
  // The mark always sits at tick 480 and the question is the time of tick 720. In the last row the
  // default counts as 120, so 480 ticks take 1000 ms, and 240 more at a tempo of 60 take another
  // 1000.
  const struct {
    int defaultTempo;
    int mark;
    int timeOf720;
  } cases[] = {
      {120, 0, 1500},    // the mark of 0 plays at the default 120
      {120, -60, 1500},  // so does a negative mark
      {60, 0, 3000},     // at the configured default
      {0, 0, 1500},      // a default of 0 falls back to 120
      {-5, 60, 2000},    // a negative default too; the mark of 60 holds after 480
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "default " << c.defaultTempo << " mark " << c.mark);
    // A fresh song per row keeps the marks of earlier rows out of the result.
    test::TestSongEnvironment env;
    m_context.song = env.song;
    env.song->AddToList(std::make_shared<Tempo>(&m_context, env.song, &env.notifier, &env.undoManager, 480, c.mark), 0);
    SetDefaultTempo(c.defaultTempo);
    TimeBeatConverter converter(&m_context, &env.song->GetGlobalsList(), 0);
    EXPECT_EQ(converter.GetTime(720, false), c.timeOf720);
    EXPECT_GT(converter.GetTicksPerMs(), 0.0);
    // Converting the time back must return 720, so both directions have to treat the bad tempo
    // alike.
    EXPECT_EQ(converter.GetTick(c.timeOf720, true), 720);
    // The row's song goes away with its environment, so the context is set back to the fixture's
    // song.
    m_context.song = m_env.song;
  }
}

TEST_F(TimeBeatConverterTest, AZeroCrotchetDurationDoesNotStopTime) {
  m_context.crotchetDuration = 0;
  auto converter = Make();
  EXPECT_GT(converter.GetTicksPerMs(), 0.0);
  // A duration of 0 is counted as 1: the rate is 120 / 60000 = 0.002, and 2 ticks take 1000 ms.
  EXPECT_EQ(converter.GetTime(2, false), 1000);
}

}  // namespace
}  // namespace qv
