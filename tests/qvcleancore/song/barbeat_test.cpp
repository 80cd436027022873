/*
 * Checks the conversion between ticks and positions of bar, beat and remaining tick, and the
 * searches a ruler makes for the next time signature, custom space or pad. Objects go into the
 * song's list of globals, and the functions under test walk that list, falling back on a meter
 * given by the caller where no time signature applies. Bars and beats count from 0 and become
 * one-based only as text. BarLookup answers the same questions from a prepared state and is held
 * to the results of the list walk. The remaining tests cover zero, negative and extreme input.
 */
#include "qvcleancore/song/barbeat.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "tests/support/log_capture.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

// Ticks to a quarter note, from which the expected numbers follow: a 4/4 bar has 4 * 480 = 1920
// ticks, a 3/4 bar 1440, and a 6/8 bar 6 * 240 = 1440.
constexpr int kCrotchet = 480;

// The short helpers fix the crotchet at 480 and the default meter at 4/4. Tests that need other
// values call the functions directly.
class BarBeatTest : public ::testing::Test {
 protected:
  // Returns the object as well as listing it, because BarLookup has to be told of an appended
  // signature separately.
  std::shared_ptr<TimeSig> AddTimeSig(Tick tick, int numerator, int denominator) {
    auto timeSig = std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, tick, numerator,
                                             denominator, false);
    m_env.song->AddToList(timeSig, 0);
    return timeSig;
  }

  // Without a stave the space belongs to none, so a filter that asks for a particular stave turns
  // it down.
  std::shared_ptr<CustomSpace> AddCustomSpace(Tick tick, int factor, bool isRelative, int appliesTo,
                                              const std::shared_ptr<Stave>& stave = nullptr) {
    auto space = std::make_shared<CustomSpace>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick,
                                               factor, isRelative, appliesTo, ObjectType::CustomSpace);
    m_env.song->AddToList(space, 0);
    return space;
  }
  std::shared_ptr<Pad> AddPad(Tick tick, int padSpace) {
    auto pad = std::make_shared<Pad>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, tick, padSpace);
    m_env.song->AddToList(pad, 0);
    return pad;
  }

  // Looks the list up through the current song on each call. One test replaces the song, so a
  // reference kept from before would belong to the old one.
  const ObjectList& List() const { return m_env.song->GetGlobalsList(); }
  int BarAt(Tick tick, int numerator = 4, int denominator = 4) const {
    return GetBarAtTick(List(), tick, kCrotchet, numerator, denominator);
  }
  Tick BarStart(int bar) const { return GetBarStartTick(List(), bar, kCrotchet, 4, 4); }
  // The final argument 1 is handed through to the last field of the position, which is why the
  // expected positions end in 1.
  BarBeatTick PositionOf(Tick tick) const { return TickToBarPosition(List(), tick, kCrotchet, 4, 4, 1); }
  Tick TickOf(const BarBeatTick& position) const { return BarPositionToTick(List(), position, kCrotchet, 4, 4); }

  test::TestSongEnvironment m_env;
};

TEST_F(BarBeatTest, WithoutATimeSignatureTheDefaultMeterCountsTheBars) {
  EXPECT_EQ(GetBarLengthAtTick(List(), 0, kCrotchet, 4, 4), 1920);
  EXPECT_EQ(GetBeatLengthAtTick(List(), 0, kCrotchet, 4), 480);
  EXPECT_EQ(GetBarLengthAtTick(List(), 0, kCrotchet, 0, 0), 1920) << "0/0 counts as 4/4";
  // Without a signature the given meter counts: 3 * 480 = 1440.
  EXPECT_EQ(BarLengthOfTimeSig(nullptr, kCrotchet, 3, 4), 1440);
  // 5000 = 2 * 1920 + 2 * 480 + 200, hence bar 2, beat 2, tick 200. The other ticks lie on both
  // sides of the bar line at 1920 and at the end of bar 1.
  const struct {
    Tick tick;
    BarBeatTick position;
  } cases[] = {
      {5000, {2, 2, 200, false, 1}}, {0, {0, 0, 0, false, 1}},      {1919, {0, 3, 479, false, 1}},
      {1920, {1, 0, 0, false, 1}},   {3839, {1, 3, 479, false, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PositionOf(c.tick), c.position) << c.tick;
    EXPECT_EQ(TickOf(c.position), c.tick) << c.tick;
  }
  EXPECT_EQ(PositionOf(5000).ToString(), "3:3:200") << "shown one-based";
  EXPECT_EQ(TickToBarPosition(List(), 5000, kCrotchet, 0, 0, 0), (BarBeatTick{2, 2, 200, false, 0}));
}

TEST_F(BarBeatTest, ATimeSignatureTakesEffectAtTheNextBarLine) {
  // Tick 1000 lies inside bar 0, which keeps its full 1920 ticks. Bars of 1440 follow, so bar 4
  // starts at 1920 + 3 * 1440 = 6240.
  AddTimeSig(1000, 3, 4);
  EXPECT_EQ(BarAt(1500), 0);
  EXPECT_EQ(BarAt(1919), 0);
  EXPECT_EQ(BarAt(1920), 1);
  EXPECT_EQ(BarAt(3359), 1);
  EXPECT_EQ(BarAt(3360), 2);
  EXPECT_EQ(BarStart(1), 1920);
  EXPECT_EQ(BarStart(2), 3360);
  EXPECT_EQ(BarStart(4), 6240);
  EXPECT_EQ(PositionOf(3360 + 480 + 7), (BarBeatTick{2, 1, 7, false, 1}));
  EXPECT_EQ(TickOf(BarBeatTick{2, 1, 7, false, 1}), 3847);
}

TEST_F(BarBeatTest, ATimeSignatureAtTickZeroReplacesTheDefaults) {
  AddTimeSig(0, 6, 8);
  EXPECT_EQ(GetBeatLengthAtTick(List(), 0, kCrotchet, 4), 240);
  EXPECT_EQ(GetBarLengthAtTick(List(), 100, kCrotchet, 4, 4), 1440);
  EXPECT_EQ(BarAt(1440), 1);
  EXPECT_EQ(BarStart(3), 4320);
  // 1690 = 1440 + 240 + 10: one bar, one quaver beat and 10 ticks.
  EXPECT_EQ(PositionOf(1440 + 250), (BarBeatTick{1, 1, 10, false, 1}));
}

// Converting to a position and back need not return the same tick. At 1500 the 3/8 beat of 240
// ticks already applies, giving 6 beats and 60 ticks; bar 0 starts under 4/4, so the way back
// gives 6 * 480 + 60 = 2940.
TEST_F(BarBeatTest, TheBeatIsMeasuredAtTheTickButTheWayBackAtTheBarStart) {
  AddTimeSig(1000, 3, 8);
  const BarBeatTick position = PositionOf(1500);
  EXPECT_EQ(position, (BarBeatTick{0, 6, 60, false, 1}));
  EXPECT_EQ(TickOf(position), 2940);
}

TEST_F(BarBeatTest, TheBarLookupAnswersAsTheListWalkDoes) {
  // Random meters at random ticks (some before tick 0, several within one
  // bar, some of 0 or odd values), some appended after the set-up: every
  // tick gives GetBarAtTick's bar.
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // A new song for each seed, so that no signatures carry over from the round before.
    m_env.song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, m_env.config, kCrotchet);
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int count = between(0, 12);
    for (int i = 0; i < count; ++i) {
      AddTimeSig(between(-2000, 40000), between(0, 13), 1 << between(0, 4));
    }
    // The default meter of 3/8 must match the one passed to the list walk below, not the 4/4 of
    // the fixture's helpers.
    BarLookup lookup(kCrotchet, 3, 8);
    lookup.Reset(List());
    Tick last = 40000;
    for (int i = 0; i < 3; ++i) {
      // Starts from 40000, the highest random tick above, and grows by at least 1, so each new
      // signature lies after all the others.
      last += between(1, 5000);
      const auto appended = AddTimeSig(last, between(1, 7), 1 << between(1, 3));
      // Ticks below 0 have keys past every other (they wrap round), so then
      // the new one does not come last.
      if (!lookup.Append(*appended)) {
        lookup.Reset(List());
      }
    }
    // Starts below the lowest possible signature at -2000 and runs past the last one. The uneven
    // steps keep the ticks from always landing on beats or bar lines.
    for (Tick tick = -3000; tick < last + 8000; tick += between(1, 211)) {
      ASSERT_EQ(lookup.BarAt(tick), GetBarAtTick(List(), tick, kCrotchet, 3, 8)) << tick;
    }
    for (const Tick tick : {std::numeric_limits<Tick>::min(), std::numeric_limits<Tick>::max()}) {
      EXPECT_EQ(lookup.BarAt(tick), GetBarAtTick(List(), tick, kCrotchet, 3, 8)) << tick;
    }
    // And every bar starts where GetBarStartTick says.
    for (int bar = -2; bar < lookup.BarAt(last + 8000) + 2; ++bar) {
      ASSERT_EQ(lookup.BarStart(bar), GetBarStartTick(List(), bar, kCrotchet, 3, 8)) << bar;
    }
    // One that does not come last asks for a new set-up.
    EXPECT_FALSE(lookup.Append(*AddTimeSig(10, 2, 4)));
  }
}

TEST_F(BarBeatTest, TheRulerFindsTheNextTimeSignatureWithItsWidthAndKind) {
  AddTimeSig(0, 4, 4);
  AddTimeSig(1920, 6, 8);
  AddTimeSig(3360, 12, 8);
  // The search looks strictly after the given tick, so it takes -1 to find the signature at 0. At
  // the same unit of 5, the two-digit 12 is given twice the width of a one-digit numerator.
  EXPECT_EQ(FindTimeSigAt(List(), -1, 5), (TimeSigInfo{0, 10, 4, 4, false}));
  EXPECT_EQ(FindTimeSigAt(List(), 0, 5), (TimeSigInfo{1920, 10, 6, 8, true}));
  EXPECT_EQ(FindTimeSigAt(List(), 1920, 5), (TimeSigInfo{3360, 20, 12, 8, true}));
  EXPECT_EQ(FindTimeSigAt(List(), 3360, 5), std::nullopt);
  // This search looks at or before the tick instead: 3359 still belongs to the 6/8 from 1920, and
  // nothing precedes tick 0.
  EXPECT_EQ(GetTimeSigAtTick(List(), 3359)->GetNumerator(), 6);
  EXPECT_EQ(GetTimeSigAtTick(List(), -1), nullptr);
}

TEST_F(BarBeatTest, LengthsThatWouldBeZeroAreHeldAtOneTickAndLogged) {
  AddTimeSig(0, 4, 4);
  test::LogCapture log;
  // A crotchet of 0 ticks, and a beat shorter than a tick.
  EXPECT_EQ(GetBarLengthAtTick(List(), 0, 0, 4, 4), 4);
  // 8 * 4 / 64 is half a tick, which whole-number division makes 0. A length of 0 would leave the
  // bar and beat counts dividing by zero, hence the floor of 1.
  EXPECT_EQ(GetBeatLengthAtTick(List(), -1, 8, 64), 1) << "the default meter, before the first signature";
  EXPECT_EQ(GetBarAtTick(List(), 100, 0, 4, 4), 25);
  EXPECT_EQ(GetBarStartTick(List(), 25, 0, 4, 4), 100);
  // With beats of one tick a bar has 4, so 101 = 25 * 4 + 1.
  EXPECT_EQ(TickToBarPosition(List(), 101, 0, 4, 4, 1), (BarBeatTick{25, 1, 0, false, 1}));
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "beat length of 1/4 with a crotchet of 0 ticks is 0: held at 1 tick"));
}

TEST_F(BarBeatTest, ANegativeOrZeroMeterInTheListCountsAsFour) {
  AddTimeSig(0, 0, -8);
  test::LogCapture log;
  // 0/-8 is counted as 4/4 and not as the 3/4 passed in: 1920 ticks, not 1440.
  EXPECT_EQ(GetBarLengthAtTick(List(), 0, kCrotchet, 3, 4), 1920);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "time signature denominator -8 is negative: counted as 4"));
  AddTimeSig(1920, -3, 2);
  // -3/2 counts as 4/2, with beats of 960 ticks. Bar 1 starts at 1920 and lasts 3840, so this tick
  // opens bar 2.
  EXPECT_EQ(BarAt(1920 + 4 * 960), 2);
}

TEST_F(BarBeatTest, ExtremeTicksAndBarsStayInRange) {
  AddTimeSig(1000, 1, 1);
  EXPECT_EQ(BarStart(std::numeric_limits<int>::max()), std::numeric_limits<Tick>::max());
  // Bar 0 has 1920 ticks under the default meter, and so has each 1/1 bar after it. Subtracting
  // first keeps the expected value itself from overflowing.
  EXPECT_EQ(BarAt(std::numeric_limits<Tick>::max()), (std::numeric_limits<Tick>::max() - 1920) / 1920 + 1);
  EXPECT_EQ(BarAt(std::numeric_limits<Tick>::min()), 0);
}

TEST_F(BarBeatTest, TheRulerFindsTheCustomSpacesAfterAndAtOrBeforeATick) {
  const auto upper = m_env.AddStave("Upper");
  AddTimeSig(0, 4, 4);
  AddCustomSpace(960, 150, true, 1);
  AddCustomSpace(1920, 33, false, 2, upper);
  AddCustomSpace(3840, 150, true, 0, upper);
  // Left empty, the filter lets every space through.
  const CustomSpaceFilter any;
  const CustomSpaceFilter onUpper = [&](const std::shared_ptr<const CustomSpace>& space) {
    return space->GetStave() == upper;
  };

  // Relative: round(7 * 150 / 100) = round(10.5) = 11; otherwise the factor.
  EXPECT_EQ(FindCustomSpaceAt(List(), 959, 7, any), (CustomSpaceInfo{true, 1, 11, 960}));
  EXPECT_EQ(FindCustomSpaceAt(List(), 960, 7, any), (CustomSpaceInfo{true, 2, 33, 1920})) << "after, not at";
  EXPECT_EQ(FindCustomSpaceAt(List(), 0, 7, onUpper), (CustomSpaceInfo{true, 2, 33, 1920}));
  EXPECT_EQ(FindCustomSpaceAt(List(), 3840, 7, any), CustomSpaceInfo{}) << "none: found false, space 1";
  EXPECT_EQ(CustomSpaceInfo{}, (CustomSpaceInfo{false, 0, 1, 0}));

  EXPECT_EQ(FindCustomSpaceBefore(List(), 1920, 50, any), (CustomSpaceInfo{true, 2, 33, 1920})) << "at counts";
  EXPECT_EQ(FindCustomSpaceBefore(List(), 1919, 50, any), (CustomSpaceInfo{true, 1, 75, 960}));
  // The space at 960 has no stave and the one on the upper stave comes later, so nothing matches.
  EXPECT_EQ(FindCustomSpaceBefore(List(), 1919, 50, onUpper), CustomSpaceInfo{});
  EXPECT_EQ(FindCustomSpaceBefore(List(), 959, 50, any), CustomSpaceInfo{});
}

// The room is the pad's space times the unit, halved and rounded: 3 * 5 / 2 = 7.5 gives 8. The
// case of 22.5 giving 23 shows that halves go up and not to the even number.
TEST_F(BarBeatTest, TheRulerFindsTheNextPadWithItsRoomInUnits) {
  AddPad(480, 3);
  AddPad(960, 0);
  EXPECT_EQ(FindPadAt(List(), 0, 5), (PadInfo{true, 8, 480})) << "round(7.5)";
  EXPECT_EQ(FindPadAt(List(), 0, 20), (PadInfo{true, 30, 480}));
  EXPECT_EQ(FindPadAt(List(), 479, 15), (PadInfo{true, 23, 480})) << "round(22.5)";
  EXPECT_EQ(FindPadAt(List(), 480, 20), (PadInfo{true, 0, 960})) << "a pad read with 0 adds no room";
  EXPECT_EQ(FindPadAt(List(), 960, 20), PadInfo{});
  EXPECT_EQ(PadInfo{}, (PadInfo{false, 1, 0}));
}

// The products, such as kMost * kMost / 100, are far beyond an int. The result must stop at the
// nearest end of the range and not wrap round to the other sign.
TEST_F(BarBeatTest, LargeSpacesAreHeldAtTheEndOfTheRange) {
  constexpr int kMost = std::numeric_limits<int>::max();
  AddCustomSpace(10, kMost, true, 0);
  AddPad(10, kMost);
  EXPECT_EQ(FindCustomSpaceAt(List(), 0, kMost, {}).space, kMost);
  EXPECT_EQ(FindCustomSpaceAt(List(), 0, -kMost, {}).space, std::numeric_limits<int>::min());
  EXPECT_EQ(FindPadAt(List(), 0, kMost).space, kMost);
}

}  // namespace
}  // namespace qv
