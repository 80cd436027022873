/*
 * Checks the AutoLayout step that moves a stave to a better clef. A table of parts gives the
 * starting clef, the pitches, how many are selected, and the clef and log line expected; each part
 * is tried with AutoClef alone and again in a whole run through Execute, where the rests step
 * comes first. Separate tests cover what the step must leave alone: percussion, drum clefs, later
 * clefs and staves with no clef at the start. The clef must be in the song and the notes selected
 * before the run, because a stave without a selected note is skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

class AutoLayoutClefs : public AutoLayoutFixture {
 protected:
  std::shared_ptr<Clef> AddClef(const std::shared_ptr<Stave>& stave, Tick tick, ClefType type) {
    auto clef =
        std::make_shared<Clef>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, stave, tick, type, 100);
    m_env.song->AddToList(clef);
    return clef;
  }
  // Notes a crotchet apart from the start; the first `selected` of them
  // selected.
  void AddPart(const std::vector<NotePitch>& pitches, std::size_t selected) {
    // Notes go on the fixture's own stave from tick 0. The unselected ones matter too, since they
    // are counted when the clef is judged.
    Tick tick = 0;
    for (std::size_t i = 0; i < pitches.size(); ++i, tick += kCrotchet) {
      const auto note = AddNote(tick, pitches[i], kCrotchet);
      if (i < selected) {
        Select(note);
      }
    }
  }
};

// `selected` counts from the front of `pitches`. `log` is compared in full, so rewording the
// step's message means changing the table.
struct ClefCase {
  const char* name;
  ClefType first;
  std::vector<NotePitch> pitches;
  std::size_t selected;
  ClefType expected;
  std::string log;  // the step's log line for the stave
};

// GoogleTest finds this by its name and argument types and prints the case's name when a test
// fails, rather than the bytes of the struct.
void PrintTo(const ClefCase& c, std::ostream* out) { *out << c.name; }

// One ledger line either side still counts as on the stave: in the treble clef 35 to 47 pass, as
// the violin part shows. A clef is left only if more than half the notes are off it, so 2 of 4 is
// not enough. Then the fewest notes off wins: for {40, 24, 24, 24, 25} the bass clef leaves only
// the 40 off, 1 against 4. If counts tie, the smaller excess decides, and after that the order of
// trying.
const ClefCase kClefCases[] = {
    {"a cello part moves to the bass clef",
     ClefType::Treble,
     {27, 28, 29, 30},
     4,
     ClefType::Bass,
     "autolayout: stave 'Upper' moved from the treble clef to the bass clef (4 of 4 notes were off the stave, now 0)"},
    {"a violin part keeps the treble clef",
     ClefType::Treble,
     {35, 38, 41, 44, 47},
     5,
     ClefType::Treble,
     "autolayout: stave 'Upper': treble clef unchanged (0 of 5 notes are off the stave, not a majority)"},
    {"half the notes off is no majority",
     ClefType::Treble,
     {41, 41, 20, 20},
     4,
     ClefType::Treble,
     "autolayout: stave 'Upper': treble clef unchanged (2 of 4 notes are off the stave, not a majority)"},
    {"one selected note among many low unselected ones",
     ClefType::Treble,
     {40, 24, 24, 24, 25},
     1,
     ClefType::Bass,
     "autolayout: stave 'Upper' moved from the treble clef to the bass clef (4 of 5 notes were off the stave, now 1)"},
    {"of equal clefs the one tried first wins",
     ClefType::Treble,
     {32, 33},
     2,
     ClefType::Bass,
     "autolayout: stave 'Upper' moved from the treble clef to the bass clef (2 of 2 notes were off the stave, now 0)"},
    {"with every clef leaving all notes off the least excess wins",
     ClefType::Treble,
     {10, 10, 10},
     3,
     ClefType::Bass,
     "autolayout: stave 'Upper' moved from the treble clef to the bass clef (3 of 3 notes were off the stave, now 3)"},
    {"a viola part moves to the alto clef",
     ClefType::Treble,
     {29, 30, 31, 40},
     4,
     ClefType::Alto,
     "autolayout: stave 'Upper' moved from the treble clef to the alto clef (3 of 4 notes were off the stave, now 0)"},
    {"a high part moves from bass to treble",
     ClefType::Bass,
     {40, 42, 44},
     3,
     ClefType::Treble,
     "autolayout: stave 'Upper' moved from the bass clef to the treble clef (3 of 3 notes were off the stave, now 0)"},
    {"no clef does better",
     ClefType::Treble,
     {41, 41, 60, 60, 60},
     5,
     ClefType::Treble,
     "autolayout: stave 'Upper': treble clef unchanged (3 of 5 notes off it; no other clef does better: treble 3, "
     "bass 5, alto 3, tenor 5, treble 8vb 5, bass 8va 3)"},
    {"no selected note on the stave",
     ClefType::Treble,
     {27, 28, 29, 30},
     0,
     ClefType::Treble,
     "autolayout: stave 'Upper':  clef unchanged because no selected note is on this stave"},
};

// The fixture already brings in the GoogleTest base, so only WithParamInterface is added for the
// parameter.
class AutoLayoutClefChoice : public AutoLayoutClefs, public ::testing::WithParamInterface<ClefCase> {};

TEST_P(AutoLayoutClefChoice, GoesToTheClefThatBringsMostNotesOntoTheStave) {
  const ClefCase& c = GetParam();
  const auto clef = AddClef(m_stave, 0, c.first);
  AddPart(c.pitches, c.selected);
  LogCapture logs;

  const auto run = MakeRun();
  run->AutoClef();

  EXPECT_EQ(clef->GetClef(), c.expected);
  EXPECT_EQ(run->Stats().stavesReCleffed, c.expected == c.first ? 0 : 1);
  const auto lines = logs.Find("autolayout: stave");
  // Asserted, because the next lines read lines[0]; it also holds the step to one line per stave.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, c.log);
  EXPECT_EQ(lines[0].level, c.expected == c.first ? spdlog::level::debug : spdlog::level::info);
}

// In a whole run the clef step reads the notes the rests step's walk
// gathered on its way, unselected ones included.
TEST_P(AutoLayoutClefChoice, TheWholeRunAfterTheRestsChoosesTheSame) {
  const ClefCase& c = GetParam();
  const auto clef = AddClef(m_stave, 0, c.first);
  AddPart(c.pitches, c.selected);
  // Only the rests and clef steps are switched on, so a different choice from the test above can
  // only come from the notes being gathered by the rests step.
  m_args = NoSteps();
  m_args.autoRest = true;
  m_args.autoClef = true;
  m_env.song->StartNewOperation("Auto Layout", 1);
  LogCapture logs;

  const AutoLayoutStats stats = MakeRun()->Execute();

  EXPECT_EQ(clef->GetClef(), c.expected);
  EXPECT_EQ(stats.stavesReCleffed, c.expected == c.first ? 0 : 1);
  const auto lines = logs.Find("autolayout: stave");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, c.log);
}

// Both parameterised tests run for every entry, so a new row in the table is tried by the step
// alone and in the whole run.
INSTANTIATE_TEST_SUITE_P(Parts, AutoLayoutClefChoice, ::testing::ValuesIn(kClefCases));

TEST_F(AutoLayoutClefs, APercussionStaveAndADrumClefAreLeftAlone) {
  const auto drums = m_env.AddStave("Drums");
  const auto kit = AddClef(drums, 0, ClefType::Treble);
  const auto drumClef = AddClef(m_stave, 0, ClefType::Drum);
  AddPart({20, 20, 20}, 3);
  // At pitch 20 this note is far below the treble clef, and being selected it brings the drum
  // stave into the step. Without the percussion rule the stave would be moved.
  const auto kick = AddNoteOn(drums, 0, 20, kCrotchet);
  Select(kick);
  // The kit's track plays on the percussion channel; one such note is enough.
  const auto percussion = m_env.AddTrack("Kit");
  // Channels count from 0 here, so 9 is MIDI channel 10, the percussion channel. The note added on
  // it is not selected, yet it still marks the stave as percussion.
  percussion->SetChannel(9);
  AddNoteIn(480, 20, kCrotchet, percussion, drums);
  const auto before = Dump();
  LogCapture logs;

  const auto run = MakeRun();
  run->AutoClef();

  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(run->Stats().stavesReCleffed, 0);
  EXPECT_EQ(kit->GetClef(), ClefType::Treble);
  EXPECT_EQ(drumClef->GetClef(), ClefType::Drum);
  // Only the stave named Drums reports; the one with the drum clef is passed over without a line.
  const auto lines = logs.Find("autolayout: stave");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message,
            "autolayout: stave 'Drums': percussion part, clef unchanged drum mappings are not a register");
}

// The later clef stands at the 17th crotchet, so the last two of the 18 notes are under it. All 18
// lie below the treble range, yet only the clef at the start may change.
TEST_F(AutoLayoutClefs, OnlyTheFirstClefChangesAndUndoGivesTheSongBack) {
  const auto first = AddClef(m_stave, 0, ClefType::Treble);
  const auto later = AddClef(m_stave, 4 * kBar, ClefType::Treble);
  // Notes after the later clef are still judged against the first.
  AddPart({27, 28, 29, 30, 29, 28, 27, 28, 29, 30, 29, 28, 27, 28, 29, 30, 29, 28}, 18);
  m_args = NoSteps();
  m_args.autoClef = true;
  const auto before = Dump();
  m_env.song->StartNewOperation("Auto Layout", 1);

  const AutoLayoutStats stats = MakeRun()->Execute();

  EXPECT_EQ(stats.stavesReCleffed, 1);
  EXPECT_EQ(first->GetClef(), ClefType::Bass);
  EXPECT_EQ(later->GetClef(), ClefType::Treble);
  const auto after = Dump();
  m_env.song->Undo();
  EXPECT_EQ(Dump(), before);
  m_env.song->Redo();
  EXPECT_EQ(Dump(), after);
}

// The same pitches move to the bass clef in the table above. Here the only clef comes a bar later,
// after all four notes, and must not be taken for the stave's opening clef.
TEST_F(AutoLayoutClefs, AStaveWithoutAClefAtTheStartIsLeftAlone) {
  const auto late = AddClef(m_stave, kBar, ClefType::Treble);
  AddPart({27, 28, 29, 30}, 4);
  const auto run = MakeRun();
  run->AutoClef();
  EXPECT_EQ(late->GetClef(), ClefType::Treble);
  EXPECT_EQ(run->Stats().stavesReCleffed, 0);
}

TEST_F(AutoLayoutClefs, TheStepOnlyLogsWhenTheSongHasGone) {
  const auto run = MakeRunOverGoneSong();
  LogCapture logs;
  run->AutoClef();
  EXPECT_TRUE(logs.Contains(spdlog::level::err, "attempting to lock song"));
}

}  // namespace
}  // namespace qv::test
