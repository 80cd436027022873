/*
 * Checks how a layout clears old rests and fills the silences between selected notes. The gap step
 * asks a factory for each ordinary rest, and the fixture's factory keeps what it made in
 * m_madeRests, which MadeRests turns into tuples to compare; multi-bar rests do not pass through
 * it and are looked up in the note list. Most tests call a single step, while those about long
 * silences and undo run Execute inside an operation. The remaining tests cover staves and tracks,
 * locked tracks, failing factories and a song that has gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "qvcleancore/objects/multibarrestregion.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

// A rest as the gap fill asked for it: where, which symbol, at which pitch.
using RestAt = std::tuple<Tick, SymbolIndex, NotePitch>;

class AutoLayoutRests : public AutoLayoutFixture {
 protected:
  // The signature goes into the song's globals and is in force from its tick on; without one the
  // run falls back on the meter it was created with.
  void AddMeter(Tick tick, int numerator, int denominator) {
    auto timeSig = std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick,
                                             numerator, denominator, false);
    m_env.song->AddToList(timeSig, 0);
  }
  // Keeps the order in which the rests were made, so the comparisons also check that a gap is
  // filled from left to right.
  std::vector<RestAt> MadeRests() const {
    std::vector<RestAt> made;
    for (const auto& rest : m_madeRests) {
      made.emplace_back(rest->GetTick(), rest->GetCharCode(), rest->GetPitch());
    }
    return made;
  }
  // A run with its own crotchet and rest factory.
  std::shared_ptr<AutoLayout> MakeRunWith(Tick crotchet, AutoLayout::RestFactory factory) {
    // The default meter is 4/4. An empty factory may be passed, which one test relies on.
    return AutoLayout::Create(m_env.song, &m_env.notifier, crotchet, 4, 4, &m_context.noteNames, &m_args, 0,
                              std::move(factory), [](BeamWarning) { return true; });
  }
};

// One silence or more, the meter it falls in, and the rests that should fill it.
struct GapCase {
  const char* name;
  int meterNumerator;  // 0: no time signature, the run's default meter
  int meterDenominator;
  // The meter given to MakeRun, which decides only where no time signature is in force.
  int defaultNumerator;
  int defaultDenominator;
  std::vector<std::tuple<Tick, NotePitch, Tick>> notes;  // tick, pitch, duration; all selected
  bool tieFirstTwo;
  // In the order written; each entry is tick, symbol, pitch.
  std::vector<RestAt> rests;
};

// GoogleTest finds this by argument lookup and prints the name of a failing case. The names hold
// spaces and slashes, which a test name may not, so they are not used as suffixes.
void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

// Rests are cut at the beat and at the bar line. In 4/4 a silence from 480 to 1920 is not one rest
// of 1440 ticks but one of 480 up to the half bar and one of 960 after it. In 6/8 the silence from
// 240 to 1440 first completes its group of 720 with two rests of 240, then takes one of 720. The
// grid is 480 / 16 = 30 ticks, so a gap from 160 starts at 150 and is filled by 30, 180 and 120
// ticks. A gap of 10 ticks, under half a grid step, gets nothing.
const GapCase kGapCases[] = {
    {"4/4 one crotchet on beat 2", 0, 0, 4, 4, {{0, 35, 480}, {960, 35, 480}}, false, {{480, 116, 31}}},
    {"4/4 beat 2 to the bar's end",
     0,
     0,
     4,
     4,
     {{0, 35, 480}, {1920, 35, 480}},
     false,
     {{480, 116, 31}, {960, 114, 35}}},
    {"4/4 across the bar line",
     4,
     4,
     4,
     4,
     {{0, 35, 480}, {2880, 35, 480}},
     false,
     {{480, 116, 31}, {960, 114, 35}, {1920, 114, 35}}},
    {"3/4 whole bar", 3, 4, 4, 4, {{0, 35, 1440}, {2880, 35, 480}}, false, {{1440, 115, 37}}},
    {"3/4 from the run's default meter", 0, 0, 3, 4, {{0, 35, 1440}, {2880, 35, 480}}, false, {{1440, 115, 37}}},
    {"3/4 whole bar, then on at the next bar's start",
     3,
     4,
     4,
     4,
     {{0, 35, 1440}, {3360, 35, 480}},
     false,
     {{1440, 115, 37}, {2880, 116, 31}}},
    {"6/8 whole dotted-crotchet group", 6, 8, 4, 4, {{0, 35, 720}, {1440, 35, 720}}, false, {{720, 121, 31}}},
    {"6/8 one quaver into the group stays inside it",
     6,
     8,
     4,
     4,
     {{0, 35, 240}, {1440, 35, 720}},
     false,
     {{240, 117, 31}, {480, 117, 31}, {720, 121, 31}}},
    // Without a time signature in force nothing is grouped in threes.
    {"6/8 only as the run's default meter",
     0,
     0,
     6,
     8,
     {{0, 35, 240}, {1440, 35, 720}},
     false,
     {{240, 117, 31}, {480, 116, 31}, {960, 116, 31}}},
    {"tied crotchets then a minim's silence",
     0,
     0,
     4,
     4,
     {{0, 35, 480}, {480, 35, 480}, {1920, 35, 480}},
     true,
     {{960, 114, 35}}},
    {"triplet quavers then a crotchet's silence",
     0,
     0,
     4,
     4,
     {{0, 35, 160}, {160, 36, 160}, {320, 37, 160}, {960, 35, 480}},
     false,
     {{480, 116, 31}}},
    // A gap that does not start on the grid of P / 16 is moved onto it.
    {"one triplet quaver then silence to beat 2",
     0,
     0,
     4,
     4,
     {{0, 35, 160}, {480, 35, 480}},
     false,
     {{150, 120, 31}, {180, 123, 31}, {360, 118, 31}}},
    {"a gap under half a hemidemisemiquaver", 0, 0, 4, 4, {{0, 35, 470}, {480, 35, 480}}, false, {}},
    {"a chord's silence starts after its longest note",
     0,
     0,
     4,
     4,
     {{0, 35, 240}, {0, 40, 480}, {960, 35, 480}},
     false,
     {{480, 116, 31}}},
    {"a note that overlaps the next", 0, 0, 4, 4, {{0, 35, 960}, {480, 36, 480}}, false, {}},
    {"nothing before the first or after the last note", 0, 0, 4, 4, {{960, 35, 480}}, false, {}},
};

class AutoLayoutRestGaps : public AutoLayoutRests, public ::testing::WithParamInterface<GapCase> {};

TEST_P(AutoLayoutRestGaps, AreFilledWithRestsThatFitTheBarAndTheBeat) {
  const GapCase& c = GetParam();
  // Without this guard the cases with no time signature would get one of 0/0.
  if (c.meterNumerator != 0) {
    AddMeter(0, c.meterNumerator, c.meterDenominator);
  }
  std::vector<std::shared_ptr<Note>> notes;
  for (const auto& [tick, pitch, duration] : c.notes) {
    notes.push_back(AddNote(tick, pitch, duration));
    Select(notes.back());
  }
  if (c.tieFirstTwo) {
    // The tie is there to show that two tied notes are followed by the same rests as one long note
    // ending at 960.
    TieNotes(notes[0], notes[1]);
  }
  const auto run = MakeRun(c.defaultNumerator, c.defaultDenominator);
  run->AddRests();
  EXPECT_EQ(MadeRests(), c.rests);
  EXPECT_EQ(run->Stats().restsAdded, static_cast<int>(c.rests.size()));
}

INSTANTIATE_TEST_SUITE_P(Meters, AutoLayoutRestGaps, ::testing::ValuesIn(kGapCases));

// A multi-bar rest as the gap fill wrote it: start, end, number of bars.
using LongRestAt = std::tuple<Tick, Tick, int>;

// The first crotchet leaves 1440 ticks of its bar, which take two ordinary rests. What counts is
// the whole bars after that: with the next note at 32 * 1920 there are 31, each with its own rest,
// and one bar later there are 32, which become a single region.
TEST_F(AutoLayoutRests, ASilenceOfThirtyTwoWholeBarsOrMoreIsOneMultiBarRest) {
  constexpr Tick kBar = 1920;
  struct Case {
    const char* name;
    Tick next;                 // the second note; the first is a crotchet at 0
    Tick threeFour;            // where 3/4 begins, 0 for 4/4 throughout
    std::size_t rests;         // the ordinary rests written
    std::vector<LongRestAt> longRests;
  };
  // Bars are counted under the meter in force. With 3/4 from bar 17, there are 16 whole bars of
  // 1920 ticks after the first and 16 of 1440, which makes 32; in the last case it is 499 + 600 =
  // 1099.
  const Case cases[] = {
      {"31 whole bars each get a semibreve rest", 32 * kBar, 0, 2 + 31, {}},
      {"32 whole bars are one multi-bar rest", 33 * kBar, 0, 2, {{kBar, 33 * kBar, 32}}},
      {"999 whole bars are one multi-bar rest", 1000 * kBar, 0, 2, {{kBar, 1000 * kBar, 999}}},
      {"the bar the next note starts in is filled as usual", 33 * kBar + 480, 0, 3, {{kBar, 33 * kBar, 32}}},
      {"bars of two meters count alike", 17 * kBar + 16 * 1440, 17 * kBar, 2, {{kBar, 17 * kBar + 16 * 1440, 32}}},
      {"a long silence of two meters", 500 * kBar + 600 * 1440, 500 * kBar, 2, {{kBar, 500 * kBar + 600 * 1440, 1099}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one song, so its notes, meters, rests and selection have to go before the
    // next is built.
    m_env.song->GetNoteList().clear();
    m_env.song->GetGlobalsList().clear();
    m_madeRests.clear();
    Selection().DeselectAll();
    if (c.threeFour != 0) {
      AddMeter(0, 4, 4);
      AddMeter(c.threeFour, 3, 4);
    }
    AddNote(0, 35, 480);
    AddNote(c.next, 35, 480);
    m_args = NoSteps();
    m_args.autoRest = true;
    const auto before = Dump();
    // Opened once for both passes of the loop below, so that the single undo at the end has to
    // take back two runs.
    m_env.song->StartNewOperation("Auto Layout", 1);

    // Run again over everything, the second run clears the first run's
    // multi-bar rest with its rests.
    for (int run = 0; run < 2; ++run) {
      m_madeRests.clear();
      // Selecting again is what brings the rests and the region of the first pass within reach of
      // the second, which clears only selected ones.
      m_env.song->SelectAll();
      const AutoLayoutStats stats = MakeRun()->Execute();
      std::vector<LongRestAt> longRests;
      for (const auto& [key, object] : m_env.song->GetNoteList()) {
        if (auto region = std::dynamic_pointer_cast<MultiBarRestRegion>(object)) {
          longRests.emplace_back(region->GetTick(), region->GetRegionEndTick(), region->GetNumberToShow());
          EXPECT_EQ(region->GetTrack(), m_track);
          EXPECT_EQ(region->GetStave(), m_stave);
        }
      }
      // Had the second pass left the first one's region in place, there would be two here.
      EXPECT_EQ(longRests, c.longRests) << run;
      EXPECT_EQ(m_madeRests.size(), c.rests) << run;
      // A multi-bar rest counts as one rest added, however many bars it spans.
      EXPECT_EQ(stats.restsAdded, static_cast<int>(c.rests + c.longRests.size())) << run;
    }
    m_env.song->Undo();
    EXPECT_EQ(Dump(), before);
  }
}

// A whole run over notes 999 bars apart writes a few objects for each
// silence, not a rest for every bar; its undo gives back the song exactly
// and its redo the laid-out one.
TEST_F(AutoLayoutRests, NotesNineHundredNinetyNineBarsApartGetAFewRestsEachAndUndoExactly) {
  constexpr Tick kBar = 1920;
  constexpr int kNotes = 5;
  for (int i = 0; i < kNotes; ++i) {
    AddNote(i * 999 * kBar, static_cast<NotePitch>(33 + i), 480);
  }
  const auto before = Dump();
  m_env.song->SelectAll();
  m_env.song->StartNewOperation("Auto Layout", 1);

  // m_args is left at its defaults here, so this is a run with the usual steps and not the rests
  // step alone.
  const AutoLayoutStats stats = MakeRun()->Execute();

  std::vector<LongRestAt> longRests;
  std::size_t objects = 0;
  for (const auto& [key, object] : m_env.song->GetNoteList()) {
    ++objects;
    if (auto region = std::dynamic_pointer_cast<MultiBarRestRegion>(object)) {
      longRests.emplace_back(region->GetTick(), region->GetRegionEndTick(), region->GetNumberToShow());
    }
  }
  // Each silence: a crotchet and a minim rest in the note's own bar, then
  // one rest of the 998 bars after it.
  std::vector<LongRestAt> expected;
  for (int i = 0; i < kNotes - 1; ++i) {
    // The region starts a bar after its note and ends where the next note begins, and 999 - 1 =
    // 998 bars lie between.
    expected.emplace_back(i * 999 * kBar + kBar, (i + 1) * 999 * kBar, 998);
  }
  EXPECT_EQ(longRests, expected);
  // The factory makes only the two ordinary rests of each silence; the region is the third object
  // in restsAdded.
  EXPECT_EQ(m_madeRests.size(), 2u * (kNotes - 1));
  EXPECT_EQ(stats.restsAdded, 3 * (kNotes - 1));
  // Five notes with three objects for each of four silences make 17 objects, well under this
  // bound; a rest for every bar would make thousands.
  EXPECT_LT(objects, 10u * kNotes);
  const auto after = Dump();
  m_env.song->Undo();
  EXPECT_EQ(Dump(), before);
  m_env.song->Redo();
  EXPECT_EQ(Dump(), after);
}

// A multi-bar rest the user placed is the user's: the run clears only those
// it wrote itself, however many bars it shows.
TEST_F(AutoLayoutRests, AMultiBarRestTheUserPlacedStays) {
  constexpr Tick kBar = 1920;
  AddNote(0, 35, 480);
  AddNote(9 * kBar, 35, 480);
  // Eight bars are too few for the run to write a region of its own, so one region found
  // afterwards can only be this one.
  const auto placed = std::make_shared<MultiBarRestRegion>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                                           m_track, m_stave, kBar, 9 * kBar, 0, 8);
  m_env.song->AddToList(placed);
  m_args = NoSteps();
  m_args.autoRest = true;
  // The placed region is selected too; it has to survive because of where it came from, not
  // because it was out of reach.
  m_env.song->SelectAll();
  m_env.song->StartNewOperation("Auto Layout", 1);
  MakeRun()->Execute();
  std::size_t regions = 0;
  for (const auto& [key, object] : m_env.song->GetNoteList()) {
    if (std::dynamic_pointer_cast<MultiBarRestRegion>(object)) ++regions;
  }
  EXPECT_EQ(regions, 1u);
  EXPECT_TRUE(m_env.song->IsInList(placed));
  EXPECT_EQ(placed->GetNumberToShow(), 8);
}

// The lower stave's notes are filed first and the upper stave's last, so the expected order cannot
// come from the order of filing. On the lower stave the silence from 480 to 1440 crosses the half
// bar at 960 and is cut there into two rests.
TEST_F(AutoLayoutRests, EachStaveAndTrackIsFilledApartInStaveOrderThenTrackOrder) {
  const auto lower = m_env.AddStave("Lower");
  const auto cello = m_env.AddTrack("Cello");
  Select(AddNoteOn(lower, 0, 30, 480));
  Select(AddNoteOn(lower, 1440, 30, 480));
  Select(AddNoteIn(0, 30, 960, cello, m_stave));
  Select(AddNoteIn(1920, 30, 480, cello, m_stave));
  Select(AddNote(0, 40, 480));
  AddNote(480, 40, 480);  // not selected: it neither ends nor starts a gap
  Select(AddNote(960, 40, 480));

  const auto run = MakeRun();
  run->AddRests();

  std::vector<std::tuple<std::string, std::string, Tick, SymbolIndex>> made;
  for (const auto& rest : m_madeRests) {
    made.emplace_back(rest->GetStave()->GetStaveName(), rest->GetTrack()->GetTrackName(), rest->GetTick(),
                      rest->GetCharCode());
  }
  const std::vector<std::tuple<std::string, std::string, Tick, SymbolIndex>> expected = {
      {"Upper", "Piano", 480, 116},
      {"Upper", "Cello", 960, 114},
      {"Lower", "Piano", 480, 116},
      {"Lower", "Piano", 960, 116},
  };
  EXPECT_EQ(made, expected);
  EXPECT_EQ(run->Stats().restsAdded, 4);
}

TEST_F(AutoLayoutRests, ClearingRemovesOnlySelectedRestsOnEditableTracksAndUndoRestoresThem) {
  const auto note = AddNote(0, 35, 480);
  const auto selectedRest = AddRest(480, m_stave);
  const auto unselectedRest = AddRest(960, m_stave);
  const auto locked = m_env.AddTrack("Locked");
  auto lockedRest = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, locked,
                                               m_stave, 1440, 35, 116, 0, Links{}, ObjectType::Ornament);
  m_env.song->AddToList(lockedRest);
  // Selected like the rests, but with a symbol that is not a rest's, so clearing has to look at
  // the symbol and not only at the type of the object.
  locked->SetEditable(false);
  // An ornament that is no rest stays too.
  auto trill = std::make_shared<Ornament>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                                          0, 40, 30, 0, Links{}, ObjectType::Ornament);
  m_env.song->AddToList(trill);
  for (const std::shared_ptr<const ISelectable>& object :
       std::vector<std::shared_ptr<const ISelectable>>{note, selectedRest, lockedRest, trill}) {
    Select(object);
  }
  const auto before = Dump();
  m_env.song->StartNewOperation("Auto Layout", 1);

  const auto run = MakeRun();
  run->RemoveSelectedRests();

  EXPECT_EQ(run->Stats().restsCleared, 1);
  EXPECT_FALSE(m_env.song->IsInList(selectedRest));
  EXPECT_TRUE(m_env.song->IsInList(unselectedRest));
  EXPECT_TRUE(m_env.song->IsInList(lockedRest));
  EXPECT_TRUE(m_env.song->IsInList(trill));
  const std::vector<std::shared_ptr<const ISelectable>> stillSelected{note, lockedRest, trill};
  // The removed rest has to leave the selection as well, and the others keep their order.
  EXPECT_EQ(Selection().GetObjects(), stillSelected);
  const auto after = Dump();

  m_env.song->Undo();
  EXPECT_EQ(Dump(), before);
  m_env.song->Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(AutoLayoutRests, ARunThatWritesRestsIsUndoneWhole) {
  for (const Tick tick : {0, 960, 1920 + 480}) {
    Select(AddNote(tick, 35, 240));
  }
  // This rest lies in a gap that the run fills again, so undo has to remove the new rests and also
  // bring this one back.
  Select(AddRest(480, m_stave));
  m_args = NoSteps();
  m_args.autoRest = true;
  const auto before = Dump();
  m_env.song->StartNewOperation("Auto Layout", 1);

  const AutoLayoutStats stats = MakeRun()->Execute();

  EXPECT_EQ(stats.restsCleared, 1);
  EXPECT_EQ(stats.restsAdded, static_cast<int>(m_madeRests.size()));
  // Keeps the two comparisons from passing on a run that wrote nothing.
  EXPECT_GT(stats.restsAdded, 0);
  const auto after = Dump();
  m_env.song->Undo();
  EXPECT_EQ(Dump(), before);
  m_env.song->Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(AutoLayoutRests, NoRestIsWrittenOnALockedTrack) {
  Select(AddNote(0, 35, 480));
  Select(AddNote(1920, 35, 480));
  m_track->SetEditable(false);
  const auto before = Dump();

  const auto run = MakeRun();
  run->AddRests();

  EXPECT_TRUE(m_madeRests.empty());
  EXPECT_EQ(run->Stats().restsAdded, 0);
  EXPECT_EQ(Dump(), before);
}

TEST_F(AutoLayoutRests, ARestTheFactoryDoesNotMakeIsLoggedAndTheGapFilledOn) {
  Select(AddNote(0, 35, 480));
  Select(AddNote(1920, 35, 480));
  std::vector<std::tuple<Tick, NotePitch, SymbolIndex>> asked;
  LogCapture logs;

  // The factory returns a null pointer each time and only notes what it was asked for; its tuple
  // has the pitch before the symbol, the other way round from RestAt.
  const auto run = MakeRunWith(kCrotchet, [&](const std::shared_ptr<Track>&, const std::shared_ptr<Stave>&, Tick tick,
                                              NotePitch pitch, SymbolIndex symbol) {
    asked.emplace_back(tick, pitch, symbol);
    return std::shared_ptr<Ornament>();
  });
  run->AddRests();

  const std::vector<std::tuple<Tick, NotePitch, SymbolIndex>> expected{{480, 31, 116}, {960, 35, 114}};
  // The silence from 480 to 1920 needs two rests. The second is still asked for after the first
  // has failed, and neither is counted.
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(run->Stats().restsAdded, 0);
  EXPECT_TRUE(
      logs.Contains(spdlog::level::err, "autolayout: no rest was created for the gap at tick 480 (symbol 116)"));
  EXPECT_TRUE(
      logs.Contains(spdlog::level::err, "autolayout: no rest was created for the gap at tick 960 (symbol 114)"));
}

TEST_F(AutoLayoutRests, AnEmptyFactoryRaisesTheBadCallableError) {
  // The two notes leave a silence between them; without one the factory would not be called and
  // nothing would be thrown.
  Select(AddNote(0, 35, 480));
  Select(AddNote(1920, 35, 480));
  const auto run = MakeRunWith(kCrotchet, nullptr);
  EXPECT_THROW(run->AddRests(), std::bad_function_call);
}

// With a crotchet of 8 ticks the grid of a sixteenth of it is 8 / 16, which is 0 in whole ticks,
// so there is no step to place rests on. The silence from 8 to 64 is there, yet the factory is not
// asked once.
TEST_F(AutoLayoutRests, ACrotchetTooShortToDivideIntoSixteenthsGetsNoRests) {
  Select(AddNote(0, 35, 8));
  Select(AddNote(64, 35, 8));
  int asked = 0;
  const auto run =
      MakeRunWith(8, [&](const std::shared_ptr<Track>&, const std::shared_ptr<Stave>&, Tick, NotePitch, SymbolIndex) {
        ++asked;
        return std::shared_ptr<Ornament>();
      });
  run->AddRests();
  EXPECT_EQ(asked, 0);
}

TEST_F(AutoLayoutRests, BothStepsOnlyLogWhenTheSongHasGone) {
  // This run has an empty factory as well, so reaching the gap fill would throw; the steps stop
  // before that, with one error logged by each.
  const auto run = MakeRunOverGoneSong();
  LogCapture logs;
  run->RemoveSelectedRests();
  run->AddRests();
  EXPECT_EQ(logs.Find(spdlog::level::err, "attempting to lock song").size(), 2u);
  EXPECT_EQ(run->Stats().TotalChanges(), 0);
}

}  // namespace
}  // namespace qv::test
