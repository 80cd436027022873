/*
 * Checks AutoLayout's accidental and beam steps by putting notes in a song, selecting them and
 * calling AutoAccidentals and AutoBeams directly on a run. The notes must be selected before the
 * step is called, since the steps work from the selection. Results are read back twice, from the
 * notes themselves and from the run's Stats, so a change that is made but not counted, or counted
 * but not made, fails. Later tests compare Dump before and after to show that a locked track stays
 * as it was and that one undo covers both steps, and then take the song away from under a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "qvcleancore/notes/tieoperations.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

// NoteAt's default length is a quaver, kCrotchet / 2 or 240 ticks, which has a tail and so can be
// beamed. Tests that want a refused beam pass kCrotchet instead.
class AutoLayoutBeamsTest : public AutoLayoutFixture {
 protected:
  // A note on the track and stave given (the fixture's by default).
  std::shared_ptr<Note> NoteAt(Tick tick, NotePitch pitch, Tick duration = kCrotchet / 2,
                               const std::shared_ptr<Track>& track = nullptr,
                               const std::shared_ptr<Stave>& stave = nullptr) {
    return AddNoteIn(tick, pitch, duration, track, stave);
  }
};

// F above middle C.
constexpr NotePitch kF = 38;
// Pitches count letter names, not semitones: B is three steps above F (38 + 3), and adding or
// taking away 7 gives the same letter an octave off. Sharps and flats are held apart from the
// pitch, in the note's Accidental.
constexpr NotePitch kB = 41;

// The cases are all laid out first and then handled by one AutoAccidentals pass. That works
// because a case has a stave and two tracks of its own, so a sign in one case cannot be remembered
// in the next.
TEST_F(AutoLayoutBeamsTest, AnAccidentalIsWrittenOnlyWhereTheBarOrTheKeyHasNotAlreadySaidIt) {
  // Filled by position, so a case that sets `given` must also spell out `voice` and `tied` before
  // it, as in {480, kF, None, true, 0, false, Natural}. `accidental` is what the note holds before
  // the step, `given` what the step writes into it.
  struct Written {
    Tick tick;
    NotePitch pitch;
    Accidental accidental;
    bool shown;       // expected after the step
    int voice = 0;    // 1: a second track on the same stave
    // The tie starts at the note listed just before, so the first note of a case cannot have it,
    // and after a chord it comes from the chord note listed last.
    bool tied = false;  // tied from the note before it in the case
    // The accidental a note written without one is given (none: it keeps
    // none).
    Accidental given = Accidental::None;
  };
  struct Case {
    const char* what;
    KeySigType key;
    std::vector<Written> notes;
  };
  const Tick bar = kBar;
  const std::vector<Case> cases = {
      {"sharp, sharp, natural in one bar",
       KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {480, kF, Accidental::Sharp, false}, {960, kF, Accidental::Natural, true}}},
      {"the same sharp in the next bar", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {bar, kF, Accidental::Sharp, true}}},
      {"F sharp, then F: the F takes a natural", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {480, kF, Accidental::None, true, 0, false, Accidental::Natural}}},
      {"a note without an accidental between two sharps", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true},
        {480, kF, Accidental::None, true, 0, false, Accidental::Natural},
        {960, kF, Accidental::Sharp, true}}},
      {"G major: after a natural, F without an accidental takes the sharp back", KeySigType::GMajor,
       {{0, kF, Accidental::Natural, true}, {480, kF, Accidental::None, true, 0, false, Accidental::Sharp}}},
      {"a note tied from a sharp over the bar line sounds sharp without a sign; the next F is natural",
       KeySigType::CMajor,
       {{3 * 480, kF, Accidental::Sharp, true},
        {bar, kF, Accidental::None, true, 0, true},
        {bar + 480, kF, Accidental::None, true}}},
      {"F without an accidental in a bar of its own", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {bar, kF, Accidental::None, true}}},
      {"another octave keeps its own memory", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {480, kF + 7, Accidental::Sharp, true}}},
      {"two voices on one stave keep their own memories", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {480, kF, Accidental::Sharp, true, 1}}},
      {"a natural the key already gives", KeySigType::CMajor, {{0, kF, Accidental::Natural, false}}},
      {"G major: its sharp, then a natural, then the sharp again", KeySigType::GMajor,
       {{0, kF, Accidental::Sharp, false},
        {480, kF, Accidental::Natural, true},
        {960, kF, Accidental::Sharp, true},
        {bar, kF + 7, Accidental::Sharp, false}}},
      {"F major: B flat in every octave", KeySigType::FMajor,
       {{0, kB, Accidental::Flat, false}, {480, kB - 7, Accidental::Flat, false}, {960, kB, Accidental::Natural, true}}},
      {"a tie carries the sharp over the bar line for its own note only", KeySigType::CMajor,
       {{3 * 480, kF, Accidental::Sharp, true},
        {bar, kF, Accidental::Sharp, false, 0, true},
        {bar + 480, kF, Accidental::Sharp, true}}},
      {"a tie within the bar", KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true}, {480, kF, Accidental::Sharp, false, 0, true}}},
      {"F sharp and F struck together each show their sign, and so does the next F of the bar",
       KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true},
        {0, kF, Accidental::None, true, 0, false, Accidental::Natural},
        {480, kF, Accidental::None, true, 0, false, Accidental::Natural},
        {960, kF, Accidental::None, true}}},
      {"F and F sharp struck together, then F sharp again", KeySigType::CMajor,
       {{0, kF, Accidental::None, true, 0, false, Accidental::Natural},
        {0, kF, Accidental::Sharp, true},
        {480, kF, Accidental::Sharp, true}}},
      {"G major: F without a sign beside a written F sharp takes the sharp, hidden beside the other",
       KeySigType::GMajor,
       {{0, kF, Accidental::Sharp, false}, {0, kF, Accidental::None, false, 0, false, Accidental::Sharp}}},
      {"two Fs without a sign struck together after an F sharp both take the natural, one shown",
       KeySigType::CMajor,
       {{0, kF, Accidental::Sharp, true},
        {480, kF, Accidental::None, true, 0, false, Accidental::Natural},
        {480, kF, Accidental::None, false, 0, false, Accidental::Natural}}},
      {"a tie from F sharp struck with F natural does not say which holds for the next F", KeySigType::CMajor,
       {{0, kF, Accidental::Natural, true},
        {0, kF, Accidental::Sharp, true},
        {480, kF, Accidental::Sharp, false, 0, true},
        {960, kF, Accidental::Sharp, true}}},
  };
  // made[i][n] is the note built from cases[i].notes[n]; the checks after the run depend on the
  // two staying in step.
  std::vector<std::vector<std::shared_ptr<Note>>> made;
  int changes = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto stave = m_env.AddStave("Case");
    const std::shared_ptr<Track> voices[] = {m_env.AddTrack("Voice"), m_env.AddTrack("Other voice")};
    // C major cases get no key signature, so they also rely on a stave without one being read as C
    // major.
    if (cases[i].key != KeySigType::CMajor) {
      AddKeySigOf(0, cases[i].key, stave);
    }
    auto& notes = made.emplace_back();
    for (const Written& written : cases[i].notes) {
      auto note = NoteAt(written.tick, written.pitch, kCrotchet, voices[written.voice], stave);
      note->SetAccidental(written.accidental);
      // Start from the opposite of what is expected, so every answer shows.
      const bool start = written.accidental == Accidental::None ? true : !written.shown;
      note->SetShowAccidental(start);
      // A note counts once, whether its sign has to flip between shown and hidden, it is given an
      // accidental, or both. For F sharp then F in C major: the sharp starts hidden and must be
      // shown, 1; the F starts shown and stays so but gains a natural, 1; the case adds 2.
      changes += start != written.shown || written.given != Accidental::None ? 1 : 0;
      if (written.tied) {
        // m_track is pointed at the voice that holds the two notes while they are tied, then put
        // back so that the fixture's own track is the default again.
        const std::shared_ptr<Track> usual = m_track;
        m_track = voices[written.voice];
        TieNotes(notes.back(), note);
        m_track = usual;
      }
      notes.push_back(note);
    }
  }
  SelectAllNotes();

  const auto run = MakeRun();
  run->AutoAccidentals();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t n = 0; n < made[i].size(); ++n) {
      const Written& written = cases[i].notes[n];
      EXPECT_EQ(made[i][n]->GetShowAccidental(), written.shown) << cases[i].what << ", note " << n;
      // Where nothing is given, the accidental must be the one the note came with: hiding a sign
      // must not change what the note sounds.
      EXPECT_EQ(made[i][n]->GetAccidental().accidental,
                written.given != Accidental::None ? written.given : written.accidental)
          << cases[i].what << ", note " << n;
    }
  }
  // One run handled every case, so its counter is compared with the sum over all of them. A wrong
  // total with no failure above points to the counting, not to the signs.
  EXPECT_EQ(run->Stats().accidentalsShownOrHidden, changes);
}

TEST_F(AutoLayoutBeamsTest, ANoteWrittenAfterAKeyChangeButPlayedBeforeItIsWrittenWithTheSignItPlays) {
  // G major, then C major from the second bar: the F written on its first
  // beat but played a little early plays F sharp, the F after it F.
  AddKeySigOf(0, KeySigType::GMajor, m_stave);
  AddKeySigOf(kBar, KeySigType::CMajor, m_stave);
  const auto early = NoteAt(kBar, kF, kCrotchet);
  // The note now plays at kBar - 60, still in the G major bar, though it is written in the C major
  // one. Its sign has to come from the key where it plays, but it counts for the bar where it is
  // written, which is why the F a crotchet later needs a natural.
  early->SetPlayTickOffset(-60);
  const auto onTime = NoteAt(kBar + kCrotchet, kF, kCrotchet);
  SelectAllNotes();

  const auto run = MakeRun();
  run->AutoAccidentals();

  EXPECT_EQ(early->GetAccidental().accidental, Accidental::Sharp);
  EXPECT_TRUE(early->GetShowAccidental());
  EXPECT_EQ(onTime->GetAccidental().accidental, Accidental::Natural);
  EXPECT_TRUE(onTime->GetShowAccidental());
  EXPECT_EQ(run->Stats().accidentalsShownOrHidden, 2);
}

// Which of the notes share a beam: a group number per note, 0 for a note
// without a beam; notes with one number share one beam, and other numbers
// mean other beams.
std::vector<int> BeamGroups(const std::vector<std::shared_ptr<Note>>& notes) {
  // Beams are numbered from 1 in the order they are first met, so notes on beams A, A, none, B
  // give {1, 1, 0, 2}. The pointers serve only as identities and are not followed.
  std::vector<const void*> beams;
  std::vector<int> groups;
  for (const auto& note : notes) {
    const void* beam = note->GetBeam().get();
    if (beam == nullptr) {
      groups.push_back(0);
      continue;
    }
    auto found = std::find(beams.begin(), beams.end(), beam);
    if (found == beams.end()) {
      beams.push_back(beam);
      // push_back may move the vector's storage and leave `found` dangling, so it is set again to
      // the new last element before the index is taken from it.
      found = beams.end() - 1;
    }
    groups.push_back(static_cast<int>(found - beams.begin()) + 1);
  }
  return groups;
}

// Earlier cases leave their notes in the song. Each case therefore clears the selection and starts
// a new track, so that its run sees only its own notes.
TEST_F(AutoLayoutBeamsTest, NotesAreBeamedBeatByBeatAndDottedBeatByDottedBeatInCompoundTime) {
  struct Case {
    const char* what;
    int numerator;
    int denominator;
    Tick step;  // notes this far apart, each this long
    int count;
    std::vector<int> groups;
    // Counts joins between neighbours, not beams: a group of n notes adds n - 1. Two groups of
    // three quavers give 2 + 2 = 4, four semiquavers and a lone one give 3 + 0 = 3.
    int placed;
    std::vector<std::int32_t> warnings;
    bool sixEightFromTheSong = false;
  };
  constexpr std::int32_t kNoTails = static_cast<std::int32_t>(BeamWarning::NoTailsToJoin);
  // The groups follow from ticks. In 3/4 the semiquavers at 0 to 360 fill the first beat of 480
  // and the one at 480 is alone in the next. In 2/2 a beat is 960, so four crotchets make two
  // pairs; both are refused, and two warnings show that the step goes on after the first.
  const std::vector<Case> cases = {
      {"4/4 quavers", 4, 4, 240, 4, {1, 1, 2, 2}, 2, {}},
      {"6/8 quavers", 6, 8, 240, 6, {1, 1, 1, 2, 2, 2}, 4, {}},
      {"3/4 semiquavers and one alone", 3, 4, 120, 5, {1, 1, 1, 1, 0}, 3, {}},
      {"one note in each beat", 4, 4, 480, 3, {0, 0, 0}, 0, {}},
      {"2/2 crotchets: refused, every refusal kept", 2, 2, 480, 4, {0, 0, 0, 0}, 0, {kNoTails, kNoTails}},
      {"the second bar starts a group", 3, 8, 240, 6, {1, 1, 1, 2, 2, 2}, 4, {}},
      // Last: the time signature stays in the song.
      {"6/8 from a time signature in the song", 4, 4, 240, 6, {1, 1, 1, 2, 2, 2}, 4, {}, true},
  };
  for (const Case& c : cases) {
    Selection().Clear();
    m_track = m_env.AddTrack("Voice");
    // The run is still created with 4/4, so groups of three can only come from the 6/8 in the song
    // taking precedence.
    if (c.sixEightFromTheSong) {
      auto timeSig = std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 6, 8, false);
      m_env.song->AddToList(timeSig, 0);
    }
    std::vector<std::shared_ptr<Note>> notes;
    // For four quavers the notes are created at 720, 480, 240 and 0, each put at the front, so the
    // vector ends in tick order and lines up with `groups`.
    for (int n = 0; n < c.count; ++n) {
      // Given backwards: the step sorts them by tick.
      notes.insert(notes.begin(), NoteAt((c.count - 1 - n) * c.step, 40, c.step));
    }
    for (const auto& note : notes) {
      Select(note);
    }
    const auto run = MakeRun(c.numerator, c.denominator);
    run->AutoBeams();

    EXPECT_EQ(BeamGroups(notes), c.groups) << c.what;
    EXPECT_EQ(run->Stats().beamsPlaced, c.placed) << c.what;
    EXPECT_EQ(run->Stats().beamWarnings, c.warnings) << c.what;
  }
}

// Two crotchets within one minim beat of 2/2 ask for a beam they cannot have, which gives exactly
// one refusal. The notes stay unbeamed after the first run, so the second meets the same refusal.
TEST_F(AutoLayoutBeamsTest, TheWarningHandlerAnswersEveryRefusalAndAnEmptyOneRaises) {
  const auto a = NoteAt(0, 40, kCrotchet);
  const auto b = NoteAt(kCrotchet / 2, 40, kCrotchet);
  SelectAllNotes();
  int asked = 0;
  m_args = NoSteps();
  const auto answering = AutoLayout::Create(m_env.song, &m_env.notifier, kCrotchet, 2, 2, &m_context.noteNames,
                                            &m_args, 0, nullptr, [&asked](BeamWarning) {
                                              ++asked;
                                              return false;
                                            });
  answering->AutoBeams();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(answering->Stats().beamWarnings.size(), 1u);

  // A null handler becomes an empty std::function, and calling one throws std::bad_function_call.
  // The exception has to leave AutoBeams, and the notes must still be without a beam.
  const auto silent = AutoLayout::Create(m_env.song, &m_env.notifier, kCrotchet, 2, 2, &m_context.noteNames, &m_args,
                                         0, nullptr, nullptr);
  EXPECT_THROW(silent->AutoBeams(), std::bad_function_call);
  EXPECT_FALSE(a->GetBeam());
  EXPECT_FALSE(b->GetBeam());
}

// These are the same eight notes as in the undo test, where the steps make 4 joins and hide 7
// signs, so the zero here is due to the lock alone.
TEST_F(AutoLayoutBeamsTest, OnALockedTrackNothingChangesAndNothingIsCounted) {
  for (Tick tick = 0; tick < kBar; tick += 240) {
    NoteAt(tick, 40)->SetAccidental(Accidental::Sharp);
  }
  SelectAllNotes();
  m_track->SetEditable(false);
  // Taken after the track is locked, so that the lock itself is not seen as a change.
  const auto before = Dump();

  const auto run = MakeRun();
  run->AutoAccidentals();
  run->AutoBeams();

  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(run->Stats().TotalChanges(), 0);
}

TEST_F(AutoLayoutBeamsTest, UndoingTheStepsGivesBackTheWholeSongAndRedoTheirResult) {
  for (Tick tick = 0; tick < kBar; tick += 240) {
    NoteAt(tick, 40)->SetAccidental(Accidental::Sharp);
  }
  SelectAllNotes();
  const auto before = Dump();
  // Both steps record into this one operation, so a single Undo must take back the accidentals and
  // the beams together.
  StartOperation();

  const auto run = MakeRun();
  run->AutoAccidentals();
  run->AutoBeams();
  const auto after = Dump();
  // Eight quavers fall two to a beat, one join each, which makes 4. All eight are the same sharp,
  // so the first keeps its sign and the other 7 are hidden. Asserted first, since undoing a run
  // that did nothing would prove nothing.
  ASSERT_EQ(run->Stats().beamsPlaced, 4);
  ASSERT_EQ(run->Stats().accidentalsShownOrHidden, 7);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
  TheSong().Redo();
  EXPECT_EQ(Dump(), after);
}

TEST_F(AutoLayoutBeamsTest, AStepOverASongThatHasGoneLogsAndDoesNothing) {
  const auto run = MakeRun();
  // The run is made while the song exists; then both the context and the environment let go of it.
  // The run must not keep the song alive, or the steps would find it and log nothing.
  m_context.song.reset();
  m_env.song.reset();
  LogCapture log;

  run->AutoAccidentals();
  run->AutoBeams();

  // One error line for each step: the first failure does not silence the second.
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 2u);
}

}  // namespace
}  // namespace qv::test
