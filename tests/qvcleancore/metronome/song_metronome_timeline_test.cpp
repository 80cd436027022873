/*
 * Compares the timeline made from a song's time signatures with the free lookup functions over the
 * same list, and then runs a metronome on it. The random test builds a new song for each seed,
 * adds the meters, and only then constructs the timeline from the list. The second test follows
 * the whole path from time signatures to accented clicks.
 */
#include "qvcleancore/metronome/song_metronome_timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "qvcleancore/metronome/metronome.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/settings/config.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

constexpr int kCrotchet = 480;

class SongMetronomeTimelineTest : public ::testing::Test {
 protected:
  void AddTimeSig(Tick tick, int numerator, int denominator) {
    m_env.song->AddToList(std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, tick,
                                                    numerator, denominator, false),
                          0);
  }
  const ObjectList& List() const { return m_env.song->GetGlobalsList(); }

  test::TestSongEnvironment m_env;
};

TEST_F(SongMetronomeTimelineTest, AnswersAsTheSongsOwnLookupsDo) {
  // Random meters at random ticks, some below 0 (their keys wrap round to
  // the list's end) and several within one bar.
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // A new song for each seed keeps the meters of earlier seeds out of the list.
    m_env.song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, m_env.config, kCrotchet);
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int count = between(0, 10);
    for (int i = 0; i < count; ++i) {
      AddTimeSig(between(-2000, 30000), between(1, 9), 1 << between(0, 4));
    }
    // 3 and 8 are the meter for places no time signature covers. The free functions below must get
    // the same values, or the answers would differ there.
    const SongMetronomeTimeline timeline(List(), kCrotchet, 3, 8);
    // Uneven steps of 1 to 173 test ticks beside bar lines as well as on them, starting before the
    // earliest possible signature at -2000.
    for (Tick tick = -3000; tick < 36000; tick += between(1, 173)) {
      ASSERT_EQ(timeline.GetBarAtTick(tick), GetBarAtTick(List(), tick, kCrotchet, 3, 8)) << tick;
      ASSERT_EQ(timeline.GetBeatLengthAtTick(tick), GetBeatLengthAtTick(List(), tick, kCrotchet, 8)) << tick;
    }
    for (int bar = -2; bar < timeline.GetBarAtTick(36000); ++bar) {
      ASSERT_EQ(timeline.GetBarStartTick(bar), GetBarStartTick(List(), bar, kCrotchet, 3, 8)) << bar;
    }
  }
}

TEST_F(SongMetronomeTimelineTest, TheMetronomeAccentsTheFirstBeatOfEachBarOfTheSong) {
  // Two bars of 4/4, then 3/4: down-beats at 0, 1920 and then every 1440.
  AddTimeSig(0, 4, 4);
  AddTimeSig(3840, 3, 4);
  const auto config = Config::Create();
  Metronome metronome(*config, std::make_shared<SongMetronomeTimeline>(List(), kCrotchet, 4, 4));
  metronome.LoadSettings(false);
  std::vector<Tick> downBeats;
  std::vector<Tick> clicks;
  // The end of 7200 makes the loop finish; with an end of 0 it would not stop there.
  while (const std::optional<MetronomeClick> click = metronome.GetNextClick(0, 7200)) {
    clicks.push_back(click->tick);
    if (click->downBeat) {
      downBeats.push_back(click->tick);
    }
  }
  // A bar of 3/4 is 3 * 480 = 1440, so the down-beats after 3840 are 5280 and 6720. The next,
  // 8160, is out of range. Eight clicks lie before 3840 and eight from there to 7200.
  EXPECT_EQ(downBeats, (std::vector<Tick>{0, 1920, 3840, 5280, 6720}));
  // The range's last tick takes a click too.
  EXPECT_EQ(clicks.size(), 8u + 8u);
}

}  // namespace
}  // namespace qv
