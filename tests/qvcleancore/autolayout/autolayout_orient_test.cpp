/*
 * Checks the steps that choose sides: stems and ties, heads within a chord, and beams. Each test
 * places notes under a treble clef, gives some of them the wrong side on purpose, runs the steps
 * and compares both the sides and the run's counters, which should count changes and not objects
 * looked at. Stems and beams use 1 for up or above and 0 for down or below. The closing tests run
 * the three steps together on a locked track, through undo and redo, and after the song has gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

// The treble clef at tick 0 is what gives the fixture's stave a middle line; stems on a stave
// without a clef are left as they are.
class AutoLayoutOrientTest : public AutoLayoutFixture {
 protected:
  AutoLayoutOrientTest() { AddClefOf(0, ClefType::Treble); }

  // A note on the track, stave and tick given (the fixture's track and stave
  // by default).
  std::shared_ptr<Note> NoteAt(Tick tick, NotePitch pitch, const std::shared_ptr<Track>& track = nullptr,
                               const std::shared_ptr<Stave>& stave = nullptr) {
    // The length is always a quaver, half a crotchet, so that notes can be beamed and none reaches
    // the next crotchet.
    return AddNoteIn(tick, pitch, kCrotchet / 2, track, stave);
  }

  // A selected chord, tie and beam that each step would change.
  void SelectSomethingForEveryStep() {
    // Pitch 47 is farthest from the middle line, 41, so this chord's stems should go to 0; the
    // middle note is set there beforehand and gives no change. Pitches 40 and 41 are a second, so
    // 41 should flip, while 47 is flipped without a neighbour and should turn back.
    const auto chord = std::vector{NoteAt(0, 40), NoteAt(0, 41), NoteAt(0, 47)};
    chord[1]->SetOrientation(0);
    chord[2]->SetHeadFlipped(true);
    const auto tie = TieNotes(NoteAt(kCrotchet, 45), NoteAt(2 * kCrotchet, 45));
    // A tie that starts above the middle line should be 1, so 0 is wrong here.
    tie->SetOrientation(0);
    Select(tie);
    // Both notes lie well above the middle line, so the beam should end up below them.
    const auto beam = BeamNotes({NoteAt(kBar, 46), NoteAt(kBar + kCrotchet / 2, 47)});
    beam->AutoBeam();
    Select(beam);
    SelectAllNotes();
  }
};

// Pitches count stave steps: the treble stave's middle line is 41 (B), the
// bass stave's 29 (D). The step alone gathers and sorts the selected notes;
// in a whole run it takes the chords of the walk the rests step kept.
class AutoLayoutStemWays : public AutoLayoutOrientTest, public ::testing::WithParamInterface<bool> {};

// Distances are counted from 41: {38, 46} lies 3 below and 5 above, so the upper note decides and
// the stems go down; {36, 44} is 5 below and 3 above, so they go up. At {38, 44} both are 3 away
// and the higher note wins.
TEST_P(AutoLayoutStemWays, EachChordPointsAwayFromItsNoteFarthestFromTheMiddleLine) {
  const bool wholeRun = GetParam();
  const auto bass = m_env.AddStave("Lower");
  AddClefOf(0, ClefType::Bass, bass);
  const auto second = m_env.AddTrack("Second voice");
  struct Case {
    const char* what;
    std::vector<NotePitch> pitches;
    int stem;
    std::shared_ptr<Stave> stave = nullptr;
    std::shared_ptr<Track> track = nullptr;
  };
  const std::vector<Case> cases = {
      {"upper note farther", {38, 46}, 0},
      {"lower note farther", {36, 44}, 1},
      {"equal distances go to the higher note", {38, 44}, 0},
      {"on the middle line", {41}, 1},
      {"one step above it", {42}, 0},
      {"bass clef, on its middle line", {29}, 1, bass},
      {"bass clef, above it", {33}, 0, bass},
      // Taken into the chord of the second case, this note would point up
      // with it.
      {"a second voice at the tick of the second case", {44}, 0, nullptr, second},
  };
  std::vector<std::vector<std::shared_ptr<Note>>> chords;
  int changes = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The ticks follow the index, a crotchet apart. The case with its own track is put at tick
    // kCrotchet instead, where case 1 stands, so that two voices sound together on one stave.
    const Tick tick = cases[i].track ? kCrotchet : static_cast<Tick>(i) * kCrotchet;
    auto& chord = chords.emplace_back();
    for (const NotePitch pitch : cases[i].pitches) {
      chord.push_back(NoteAt(tick, pitch, cases[i].track, cases[i].stave));
      // Counts the notes that do not yet have the expected stem, which is what stemsSet should
      // come to.
      changes += chord.back()->GetOrientation() != cases[i].stem ? 1 : 0;
    }
  }
  SelectAllNotes();

  const auto run = MakeRun();
  if (wholeRun) {
    m_args = NoSteps();
    // The rests step has to be on as well, since its walk supplies the chords in a whole run.
    m_args.autoRest = true;
    m_args.autoOrient = true;
    m_env.song->StartNewOperation("Auto Layout", 1);
    run->Execute();
  } else {
    run->AutoOrientation();
  }

  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (const auto& note : chords[i]) {
      EXPECT_EQ(note->GetOrientation(), cases[i].stem) << cases[i].what << ", pitch " << note->GetPitch();
    }
  }
  EXPECT_EQ(run->Stats().stemsSet, changes);
  // Guards against a setup in which every stem is right from the start and the test would prove
  // nothing.
  EXPECT_GT(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(StepAndWholeRun, AutoLayoutStemWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WholeRun" : "StepAlone";
                         });

TEST_F(AutoLayoutOrientTest, TiesBendTowardsTheSideOfTheirStartingNoteAndSlursStayAsTheyAre) {
  struct Case {
    NotePitch pitch;
    int before;
    int after;
  };
  // A tie goes to 1 when it starts above the middle line and to 0 on or below it, so a note on the
  // line itself gets a tie at 0 although its stem is 1. Only the first two ties start on the wrong
  // side, hence the count of 2.
  const std::vector<Case> cases = {{41, 1, 0}, {42, 0, 1}, {30, 0, 0}, {50, 1, 1}};
  std::vector<std::shared_ptr<Tie>> ties;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Tick tick = static_cast<Tick>(i) * kBar;
    const auto from = NoteAt(tick, cases[i].pitch);
    const auto to = NoteAt(tick + kCrotchet, cases[i].pitch);
    ties.push_back(TieNotes(from, to));
    ties.back()->SetOrientation(cases[i].before);
    Select(ties.back());
  }
  // The slur starts at pitch 45, above the middle line, where a tie would be turned to 1; it has
  // to stay at 0.
  const auto a = NoteAt(8 * kBar, 45);
  const auto b = NoteAt(8 * kBar + kCrotchet, 47);
  auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, a, b, 0,
                           15, 15, 20);
  m_env.song->AddToList(slur);
  Select(slur);

  const auto run = MakeRun();
  run->AutoOrientation();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ties[i]->GetOrientation(), cases[i].after) << "from pitch " << cases[i].pitch;
  }
  EXPECT_EQ(slur->GetOrientation(), 0);
  EXPECT_EQ(run->Stats().tiesReOriented, 2);
  EXPECT_EQ(run->Stats().stemsSet, 0) << "no note was selected";
}

TEST_F(AutoLayoutOrientTest, AStaveWithoutAClefKeepsItsStemsAndTheLookupSaysWhy) {
  const auto bare = m_env.AddStave("No clef");
  const auto note = NoteAt(0, 50, nullptr, bare);
  // Under a treble clef pitch 50 would get 0, so a step that assumed some clef would change this
  // stem.
  note->SetOrientation(1);
  SelectAllNotes();
  LogCapture log;

  const auto run = MakeRun();
  run->AutoOrientation();

  EXPECT_EQ(note->GetOrientation(), 1);
  EXPECT_EQ(run->Stats().stemsSet, 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "clefs is empty"));
}

// Heads alternate from the bottom of each run of seconds: in {40, 41, 42} the 41 flips, and 42
// stays because the head it touches has already moved. A third or a unison breaks the run, so in
// {35, 36, 40, 41} the count starts again at 40.
TEST_F(AutoLayoutOrientTest, SecondsInAChordPutTheirUpperHeadOnTheOtherSide) {
  const auto second = m_env.AddTrack("Second voice");
  struct Case {
    const char* what;
    std::vector<NotePitch> pitches;
    std::vector<bool> flippedBefore;
    std::vector<bool> flippedAfter;
  };
  const std::vector<Case> cases = {
      {"a cluster of three", {40, 41, 42}, {false, false, true}, {false, true, false}},
      {"a cluster of four", {40, 41, 42, 43}, {false, false, false, false}, {false, true, false, true}},
      {"a third", {40, 42}, {true, true}, {false, false}},
      {"a unison", {41, 41}, {true, true}, {false, false}},
      {"two clusters", {35, 36, 40, 41}, {false, false, false, false}, {false, true, false, true}},
  };
  std::vector<std::vector<std::shared_ptr<Note>>> chords;
  int changes = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto& chord = chords.emplace_back();
    for (std::size_t n = 0; n < cases[i].pitches.size(); ++n) {
      chord.push_back(NoteAt(static_cast<Tick>(i) * kCrotchet, cases[i].pitches[n]));
      chord.back()->SetHeadFlipped(cases[i].flippedBefore[n]);
      changes += cases[i].flippedBefore[n] != cases[i].flippedAfter[n] ? 1 : 0;
    }
  }
  // A second apart, but in two voices: two chords of one note each.
  const auto lower = NoteAt(8 * kCrotchet, 40);
  const auto upper = NoteAt(8 * kCrotchet, 41, second);
  // Flipped beforehand: if the voices were taken as one chord, 41 above 40 would keep its flip and
  // the check below would fail.
  upper->SetHeadFlipped(true);
  ++changes;
  SelectAllNotes();

  const auto run = MakeRun();
  run->AutoHeadFlip();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t n = 0; n < chords[i].size(); ++n) {
      EXPECT_EQ(chords[i][n]->IsHeadFlipped(), cases[i].flippedAfter[n]) << cases[i].what << ", note " << n;
    }
  }
  EXPECT_FALSE(lower->IsHeadFlipped());
  EXPECT_FALSE(upper->IsHeadFlipped());
  EXPECT_EQ(run->Stats().headsFlipped, changes);
}

TEST_F(AutoLayoutOrientTest, AnUnselectedNoteNeitherJoinsAChordNorChanges) {
  const auto lower = NoteAt(0, 40);
  const auto upper = NoteAt(0, 41);
  Select(lower);
  // On its own, pitch 41 would get stem 1, so 0 shows that the step passed it by; an unflipped 41
  // shows that it was not paired with 40.
  upper->SetOrientation(0);

  const auto run = MakeRun();
  run->AutoOrientation();
  run->AutoHeadFlip();

  EXPECT_FALSE(lower->IsHeadFlipped());
  EXPECT_FALSE(upper->IsHeadFlipped());
  EXPECT_EQ(upper->GetOrientation(), 0);
  EXPECT_EQ(lower->GetOrientation(), 1);
}

TEST_F(AutoLayoutOrientTest, ABeamTakesTheOrientationThatKeepsItNearerTheMiddleLine) {
  struct Case {
    const char* what;
    std::vector<NotePitch> pitches;
    int before;
    int after;
  };
  // Each side is tried from the wrong and from the right start, so two of the four beams change.
  const std::vector<Case> cases = {
      {"high notes, beam below", {46, 47}, 1, 0},
      {"low notes, beam above", {33, 34}, 0, 1},
      {"already below", {46, 47}, 0, 0},
      {"already above", {33, 34}, 1, 1},
  };
  std::vector<std::shared_ptr<Beam>> beams;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::shared_ptr<Note>> notes;
    for (std::size_t n = 0; n < cases[i].pitches.size(); ++n) {
      notes.push_back(NoteAt(static_cast<Tick>(i) * kBar + static_cast<Tick>(n) * kCrotchet / 2,
                             cases[i].pitches[n]));
    }
    beams.push_back(BeamNotes(notes));
    beams.back()->SetOrientation(cases[i].before);
    beams.back()->AutoBeam();
    Select(beams.back());
  }

  const auto run = MakeRun();
  run->AutoBeamOrientation();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(beams[i]->GetOrientation(), cases[i].after) << cases[i].what;
  }
  EXPECT_EQ(run->Stats().beamsReOriented, 2);
}

TEST_F(AutoLayoutOrientTest, OnALockedTrackNothingChangesAndNothingIsCounted) {
  SelectSomethingForEveryStep();
  // The lock comes after the selection is built, whose notes need wrong sides to begin with.
  m_track->SetEditable(false);
  const auto before = Dump();

  const auto run = MakeRun();
  run->AutoOrientation();
  run->AutoHeadFlip();
  run->AutoBeamOrientation();

  EXPECT_EQ(Dump(), before);
  // Counters are checked as well as the song, since a step could count a change that the lock
  // refused.
  EXPECT_EQ(run->Stats().TotalChanges(), 0);
}

TEST_F(AutoLayoutOrientTest, UndoingTheStepsGivesBackTheWholeSongAndRedoTheirResult) {
  SelectSomethingForEveryStep();
  const auto before = Dump();
  StartOperation();

  const auto run = MakeRun();
  run->AutoOrientation();
  run->AutoHeadFlip();
  run->AutoBeamOrientation();
  const auto after = Dump();
  // Seven notes are selected and one chord note already points the right way, which leaves 2 in
  // the chord, 2 under the tie and 2 in the beam. The two heads are 41, which flips, and 47, which
  // turns back.
  EXPECT_EQ(run->Stats().stemsSet, 6);
  EXPECT_EQ(run->Stats().tiesReOriented, 1);
  EXPECT_EQ(run->Stats().headsFlipped, 2);
  EXPECT_EQ(run->Stats().beamsReOriented, 1);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
  TheSong().Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(AutoLayoutOrientTest, AStepOverASongThatHasGoneLogsAndDoesNothing) {
  const auto run = MakeRun();
  // The run is made while the song exists; then both shared pointers held by the fixture are
  // dropped, so the run finds no song to lock.
  m_context.song.reset();
  m_env.song.reset();
  LogCapture log;

  run->AutoOrientation();
  run->AutoHeadFlip();
  run->AutoBeamOrientation();

  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 3u);
}

}  // namespace
}  // namespace qv::test
