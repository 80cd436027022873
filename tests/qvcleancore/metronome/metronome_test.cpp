/*
 * Drives the metronome over a small hand-made timeline and compares the clicks it gives with lists
 * of ticks and accents. The fixture keeps the settings, Make builds a metronome and loads them,
 * and Take collects clicks until a count is reached or none is left. Settings have to be stored
 * before Make, because a metronome uses those it loaded. GetNextClick takes a click and moves on,
 * while GetCurrentClick only looks at it. The start tick counts when a run begins; after that the
 * metronome follows its own position.
 */
#include "qvcleancore/metronome/metronome.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"

namespace {

using qv::Metronome;
using qv::MetronomeClick;
using qv::Tick;
using ::testing::ElementsAreArray;

// Meters that change only on bar lines: each section starts at a bar line of
// the section before and runs to the next section.
class SectionTimeline : public qv::IMetronomeTimeline {
 public:
  // Sections must be in ascending order of start, and barLength must not be 0, because the lookups
  // divide by it. A beatLength of 0 is allowed and used by one test.
  struct Section {
    Tick start;
    int barLength;
    int beatLength;
  };
  explicit SectionTimeline(std::vector<Section> sections) : m_sections(std::move(sections)) {}

  // Counts the whole bars of the sections before the tick, then adds those inside its own section.
  // With {0, 1920, 480} and {1920, 1440, 240}, tick 3400 gives 1 + (3400 - 1920) / 1440 = 2. Bars
  // count from 0.
  int GetBarAtTick(Tick tick) const override {
    std::int64_t bars = 0;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
      const Section& s = m_sections[i];
      if (i + 1 == m_sections.size() || tick < m_sections[i + 1].start) {
        return static_cast<int>(bars + (static_cast<std::int64_t>(tick) - s.start) / s.barLength);
      }
      bars += (static_cast<std::int64_t>(m_sections[i + 1].start) - s.start) / s.barLength;
    }
    return 0;
  }
  // The reverse of GetBarAtTick: it uses up the bars of each section until the wanted one falls
  // inside. With the same two sections, bar 2 is 1920 + (2 - 1) * 1440 = 3360.
  Tick GetBarStartTick(int bar) const override {
    std::int64_t bars = 0;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
      const Section& s = m_sections[i];
      // The last section has no end, so it gets more bars than an int can ask for. The search
      // always returns there, before this huge value could be added to the sum.
      const std::int64_t sectionBars = i + 1 == m_sections.size()
                                           ? std::numeric_limits<std::int64_t>::max()
                                           : (static_cast<std::int64_t>(m_sections[i + 1].start) - s.start) / s.barLength;
      if (bar - bars < sectionBars) {
        const std::int64_t start = s.start + (bar - bars) * s.barLength;
        // Near the end of the tick range the next bar line no longer fits a Tick. Holding it at
        // the maximum keeps the cast from wrapping to a negative tick.
        return static_cast<Tick>(std::min<std::int64_t>(start, std::numeric_limits<Tick>::max()));
      }
      bars += sectionBars;
    }
    return 0;
  }
  // The last section that starts at or before the tick wins, which relies on the ascending order.
  // A tick before the first section gets that section's beat, so the list must not be empty.
  int GetBeatLengthAtTick(Tick tick) const override {
    int beat = m_sections.front().beatLength;
    for (const Section& s : m_sections) {
      if (s.start <= tick) {
        beat = s.beatLength;
      }
    }
    return beat;
  }

 private:
  std::vector<Section> m_sections;
};

std::shared_ptr<SectionTimeline> FourFour() { return std::make_shared<SectionTimeline>(std::vector<SectionTimeline::Section>{{0, 1920, 480}}); }

// A click as (tick, down-beat) for compact expectations.
using Beat = std::pair<Tick, bool>;
constexpr bool kDown = true;
constexpr bool kUp = false;

class MetronomeTest : public ::testing::Test {
 protected:
  std::unique_ptr<Metronome> Make(std::shared_ptr<const qv::IMetronomeTimeline> timeline = FourFour(),
                                  bool countInEnabled = false) {
    auto metronome = std::make_unique<Metronome>(*m_config, std::move(timeline));
    // Count-in bars need both this flag and the Metronome.CountIn setting. Without the load the
    // metronome would give no clicks at all.
    metronome->LoadSettings(countInEnabled);
    return metronome;
  }

  // The count bounds the loop, because a `to` of 0 means no end and the clicks would run on.
  static std::vector<Beat> Take(Metronome& metronome, int count, Tick from, Tick to) {
    std::vector<Beat> beats;
    for (int i = 0; i < count; ++i) {
      const std::optional<MetronomeClick> click = metronome.GetNextClick(from, to);
      if (!click) {
        break;
      }
      beats.emplace_back(click->tick, click->downBeat);
    }
    return beats;
  }

  std::shared_ptr<qv::Config> m_config = qv::Config::Create();
};

TEST_F(MetronomeTest, ClicksEveryBeatWithADownBeatOnEachBarLine) {
  auto metronome = Make();
  EXPECT_THAT(Take(*metronome, 7, 0, 0),
              ElementsAreArray(std::vector<Beat>{{0, kDown}, {480, kUp}, {960, kUp}, {1440, kUp}, {1920, kDown},
                                                 {2400, kUp}, {2880, kUp}}));
}

TEST_F(MetronomeTest, ClicksCarryTheSoundsOfTheSettingsOrTheirDefaults) {
  auto metronome = Make();
  // After the tick and the accent come pitch, velocity, duration, channel and patch. Nothing is
  // set yet, so these are the defaults: 84, 110, 20 for a down-beat and 72, 75, 12 for the others.
  EXPECT_EQ(metronome->GetNextClick(0, 0), (MetronomeClick{0, true, 84, 110, 20, 0, 0}));
  EXPECT_EQ(metronome->GetNextClick(0, 0), (MetronomeClick{480, false, 72, 75, 12, 0, 0}));

  m_config->SetInt("Metronome.DownPitch", 76);
  m_config->SetInt("Metronome.DownVelocity", 127);
  m_config->SetInt("Metronome.DownDuration", 30);
  m_config->SetInt("Metronome.DownChannel", 9);
  m_config->SetInt("Metronome.DownPatch", 5);
  m_config->SetInt("Metronome.UpPitch", 77);
  m_config->SetInt("Metronome.UpVelocity", 64);
  m_config->SetInt("Metronome.UpDuration", 10);
  m_config->SetInt("Metronome.UpChannel", 9);
  m_config->SetInt("Metronome.UpPatch", 6);
  // A running metronome keeps the sounds it loaded.
  EXPECT_EQ(metronome->GetNextClick(0, 0)->pitch, 72);
  metronome = Make();
  EXPECT_EQ(metronome->GetNextClick(0, 0), (MetronomeClick{0, true, 76, 127, 30, 9, 5}));
  EXPECT_EQ(metronome->GetNextClick(0, 0), (MetronomeClick{480, false, 77, 64, 10, 9, 6}));
}

TEST_F(MetronomeTest, CountInRepeatsTheFirstBarAndShiftsTheSongByABar) {
  m_config->SetInt("Metronome.CountIn", 1);
  auto metronome = Make(FourFour(), true);
  // The clicks at 0 to 1440 are the count-in. The song's first bar is then heard from 1920, one
  // bar of 1920 ticks late, and its second from 3840.
  EXPECT_THAT(Take(*metronome, 10, 0, 0),
              ElementsAreArray(std::vector<Beat>{{0, kDown},
                                                 {480, kUp},
                                                 {960, kUp},
                                                 {1440, kUp},
                                                 {1920, kDown},
                                                 {2400, kUp},
                                                 {2880, kUp},
                                                 {3360, kUp},
                                                 {3840, kDown},
                                                 {4320, kUp}}));
}

TEST_F(MetronomeTest, TwoCountInBarsFromABarLineLaterInTheSong) {
  m_config->SetInt("Metronome.CountIn", 2);
  auto metronome = Make(FourFour(), true);
  // Two count-in bars fill 1920 to 5760, with down-beats at indexes 0 and 4. The bar that starts
  // at 1920 in the song is heard from 5760, which is index 8.
  std::vector<Beat> beats = Take(*metronome, 13, 1920, 0);
  ASSERT_EQ(beats.size(), 13u);
  EXPECT_EQ(beats[0], (Beat{1920, kDown}));
  EXPECT_EQ(beats[4], (Beat{3840, kDown}));
  EXPECT_EQ(beats[8], (Beat{5760, kDown}));
  EXPECT_EQ(beats[11], (Beat{7200, kUp}));
  // The real song bar 2 starts at 3840, heard at 3840 + 2 bars.
  EXPECT_EQ(beats[12], (Beat{7680, kDown}));
}

TEST_F(MetronomeTest, DisabledCountInIgnoresTheSetting) {
  m_config->SetInt("Metronome.CountIn", 1);
  // The setting asks for a bar, but the flag given to Make is false, so the clicks are those of a
  // plain run.
  auto metronome = Make(FourFour(), false);
  EXPECT_THAT(Take(*metronome, 6, 0, 0),
              ElementsAreArray(std::vector<Beat>{{0, kDown}, {480, kUp}, {960, kUp}, {1440, kUp}, {1920, kDown},
                                                 {2400, kUp}}));
}

TEST_F(MetronomeTest, StartingMidBarClicksFromThereAndMeetsNoBarLineExactly) {
  m_config->SetInt("Metronome.CountIn", 1);
  auto metronome = Make(FourFour(), true);
  // The run keeps its offset of 240 from the beat grid: 240 + n * 480 is never a multiple of 1920.
  // No click gets the accent, neither in the count-in bar nor after it.
  EXPECT_THAT(Take(*metronome, 9, 240, 0),
              ElementsAreArray(std::vector<Beat>{{240, kUp},
                                                 {720, kUp},
                                                 {1200, kUp},
                                                 {1680, kUp},
                                                 {2160, kUp},
                                                 {2640, kUp},
                                                 {3120, kUp},
                                                 {3600, kUp},
                                                 {4080, kUp}}));
}

TEST_F(MetronomeTest, NoClickIsGivenAfterTheEndOfTheRange) {
  auto metronome = Make();
  // The click after 960 would be at 1440, past the end at 1000. Ten are asked for and three come
  // back.
  EXPECT_THAT(Take(*metronome, 10, 0, 1000),
              ElementsAreArray(std::vector<Beat>{{0, kDown}, {480, kUp}, {960, kUp}}));
  EXPECT_EQ(metronome->GetNextClick(0, 1000), std::nullopt);
  EXPECT_EQ(metronome->GetCurrentClick(0, 1000), std::nullopt);

  // A click exactly at the end is still given.
  metronome = Make();
  EXPECT_EQ(Take(*metronome, 10, 0, 960).back(), (Beat{960, kUp}));
}

TEST_F(MetronomeTest, LookingAheadGivesTheSameClickUntilItIsTaken) {
  auto metronome = Make();
  EXPECT_EQ(metronome->GetNextClick(0, 0)->tick, 0);
  const std::optional<MetronomeClick> first = metronome->GetCurrentClick(0, 0);
  ASSERT_TRUE(first);
  // Taking the click at 0 has already moved the metronome on, so looking now shows the one at 480.
  // Looking twice must not move it; the GetNextClick below still returns that same click.
  EXPECT_EQ(first->tick, 480);
  EXPECT_EQ(metronome->GetCurrentClick(0, 0), first);
  EXPECT_EQ(metronome->GetNextClick(0, 0), first);
  EXPECT_EQ(metronome->GetNextClick(0, 0)->tick, 960);
}

TEST_F(MetronomeTest, WithoutSettingsOrAfterResetEveryRequestIsEmpty) {
  Metronome unloaded(*m_config, FourFour());
  EXPECT_EQ(unloaded.GetCurrentClick(0, 0), std::nullopt);
  EXPECT_EQ(unloaded.GetNextClick(0, 0), std::nullopt);

  auto metronome = Make();
  ASSERT_TRUE(metronome->GetCurrentClick(0, 0));
  // Reset drops the loaded settings as well as the position, so requests stay empty until
  // LoadSettings is called again.
  metronome->Reset();
  EXPECT_EQ(metronome->GetCurrentClick(0, 0), std::nullopt);
  EXPECT_EQ(metronome->GetNextClick(0, 0), std::nullopt);

  // After a reset the next request starts a new run at its `from`.
  metronome = Make();
  ASSERT_TRUE(metronome->GetNextClick(0, 0));
  metronome->Reset();
  metronome->LoadSettings(false);
  // 960 lies on a beat but not on a bar line, so the new run opens with an up-beat. The first
  // click of a run has no accent of its own.
  EXPECT_THAT(Take(*metronome, 2, 960, 0), ElementsAreArray(std::vector<Beat>{{960, kUp}, {1440, kUp}}));

  Metronome withoutTimeline(*m_config, nullptr);
  // The settings are loaded here, so the empty answer comes from the null timeline alone.
  withoutTimeline.LoadSettings(false);
  EXPECT_EQ(withoutTimeline.GetNextClick(0, 0), std::nullopt);
}

TEST_F(MetronomeTest, EveryBarOfOneBeatStartsWithADownBeat) {
  // 1/4: one crotchet per bar.
  auto metronome = Make(std::make_shared<SectionTimeline>(std::vector<SectionTimeline::Section>{{0, 480, 480}}));
  // Bar and beat are both 480 long, so each click falls on a bar line and is accented.
  EXPECT_THAT(Take(*metronome, 4, 0, 0),
              ElementsAreArray(std::vector<Beat>{{0, kDown}, {480, kDown}, {960, kDown}, {1440, kDown}}));
}

TEST_F(MetronomeTest, ANewMeterBeatsFromItsFirstBarLine) {
  // One bar of 4/4, then 6/8 in quavers (bar 1440, beat 240).
  auto metronome = Make(
      std::make_shared<SectionTimeline>(std::vector<SectionTimeline::Section>{{0, 1920, 480}, {1920, 1440, 240}}));
  // From 1920 the step drops from 480 to 240. Six quavers make a bar of 1440, which puts the next
  // down-beat at 1920 + 1440 = 3360.
  EXPECT_THAT(Take(*metronome, 12, 0, 0), ElementsAreArray(std::vector<Beat>{{0, kDown},
                                                                             {480, kUp},
                                                                             {960, kUp},
                                                                             {1440, kUp},
                                                                             {1920, kDown},
                                                                             {2160, kUp},
                                                                             {2400, kUp},
                                                                             {2640, kUp},
                                                                             {2880, kUp},
                                                                             {3120, kUp},
                                                                             {3360, kDown},
                                                                             {3600, kUp}}));
}

TEST_F(MetronomeTest, ATimelineWithoutAPositiveBeatGivesNoClicks) {
  // With a beat of 0 the position would never move on and the same tick would click for ever. Even
  // the first request has to be empty.
  auto metronome = Make(std::make_shared<SectionTimeline>(std::vector<SectionTimeline::Section>{{0, 1920, 0}}));
  EXPECT_EQ(metronome->GetNextClick(0, 0), std::nullopt);
  EXPECT_EQ(metronome->GetCurrentClick(0, 0), std::nullopt);
}

TEST_F(MetronomeTest, ClicksStopWhereTheTickRangeEnds) {
  // Only 100 ticks are left, less than the beat of 480. The first click still fits, but the next
  // would overflow Tick, so the run has to end and stay ended.
  const Tick last = std::numeric_limits<Tick>::max() - 100;
  auto metronome = Make();
  ASSERT_TRUE(metronome->GetNextClick(last, 0));
  EXPECT_EQ(metronome->GetNextClick(last, 0), std::nullopt);
  EXPECT_EQ(metronome->GetNextClick(last, 0), std::nullopt);
}

}  // namespace
