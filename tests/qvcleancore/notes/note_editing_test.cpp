/*
 * Checks how notes respond to selection, to the two edit dialogs, to the gathering of their values
 * and to removal from the song. A test files its notes, joins them with beams or ties where it
 * needs them, calls a Note method and reads the outcome from the note's getters, the song's
 * selection or its object lists. Edits reach a note as a filled NoteEditValues or
 * EditSelectedValues. Where Undo is tested, StartOperation comes after the set-up, so that Undo
 * takes back the edit and leaves the notes and connectors in the song.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/note_edit_values.h"
#include "qvcleancore/song/edit_values.h"
#include "qvcleancore/song/select_criteria.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

class NoteEditingTest : public test::NoteFixture {
 protected:
  bool IsSelected(const std::shared_ptr<const ISelectable>& object) { return Selection().Contains(object); }

  // Everything "[multiple]" or not given: the dialog changes nothing.
  static dlg::EditSelectedValues Untouched() {
    // The flags, such as isHeadFlipped and isGraceNote, are not set here and keep the defaults of
    // the struct. A test then overwrites just the entries it is about.
    dlg::EditSelectedValues values;
    const std::string multiple(dlg::kMultiple);
    values.beatValue = values.velocity = values.channel = values.track = values.stave = multiple;
    values.patch = values.type = values.accent = multiple;
    values.horizontalOffset = values.playStartOffset = values.durationOffset = multiple;
    return values;
  }

  // The values the note edit dialog shows for the note, unchanged.
  NoteEditValues ValuesOf(const Note& note) {
    // Beat, octave and note name are fixed rather than read from the note. They describe tick 960
    // and pitch 35, so a note with that place and pitch stays put, while a note at tick 0 with
    // pitch 30 is moved to both when these values are applied.
    NoteEditValues values;
    values.beat = "1:2:0";  // tick 960
    values.velocity = note.GetVelocity();
    values.channel = std::string(dlg::kUseChannelFromLayer);
    values.octave = 4;
    values.noteName = "C";
    values.accent = "None";
    values.track = "Piano";
    values.stave = "Upper";
    values.patch = note.GetPatch();
    values.duration = std::to_string(note.GetDuration());
    return values;
  }
};

TEST_F(NoteEditingTest, ABeamedNoteSelectsItsBeamAndTheTieChainThroughIt) {
  const auto a = AddNote(0, 35, 480);
  const auto b = AddNote(480, 35, 480);
  const auto beam = BeamNotes({a, b});
  a->SelectAttachedNotes();
  EXPECT_TRUE(IsSelected(a) && IsSelected(b) && IsSelected(beam));
  // The count shows that the selection holds the two notes and the beam and nothing besides.
  EXPECT_EQ(Selection().size(), 3u);
  // Deselecting starts from the other note of the beam: the group must be reached from whichever
  // member is asked.
  b->DeSelectAttachedNotes();
  EXPECT_TRUE(Selection().empty());

  // This note is outside the beam. From the first note it can be reached only by way of the beam,
  // the second note and the tie.
  const auto c = AddNote(960, 35, 480);
  const auto tie = TieNotes(b, c);
  a->SelectAttachedNotes();
  EXPECT_TRUE(IsSelected(a) && IsSelected(b) && IsSelected(beam));
  EXPECT_TRUE(IsSelected(c) && IsSelected(tie)) << "the chain of the beam's tied note";
}

TEST_F(NoteEditingTest, SelectByCriteriaAddsMatchesAndNeverRemoves) {
  const auto a = AddNote(0, 30, 480);
  const auto b = AddNote(960, 40, 240);
  // Duration, patch and track keep their defaults, which must not filter: the two notes differ in
  // length (480 and 240) and both have to match.
  SelectCriteria any;
  any.lowTick = 0;
  any.highTick = 100000;
  any.lowPitch = -1000;
  any.highPitch = 1000;
  a->SelectSpecial(any);
  b->SelectSpecial(any);
  EXPECT_EQ(Selection().size(), 2u);

  SelectCriteria narrow = any;
  // The second note starts at 960 and so falls outside 0 to 500, but it was selected before and
  // has to stay so.
  narrow.highTick = 500;
  b->SelectSpecial(narrow);
  EXPECT_TRUE(IsSelected(b)) << "a note outside the range is not deselected";

  Selection().DeselectAll();
  // The note under test has pitch 40, duration 240 and patch 0xFFFF. The pitch bounds are
  // inclusive, so 40 to 40 matches and 41 to 50 does not. A duration of 0 accepts any length,
  // while 480 must equal the note's own and fails. Patch 0xFFFF is compared like a number and
  // matches a note that takes its patch from the track; 3 does not.
  const struct {
    int lowPitch, highPitch, duration, patch;
    bool selectsB;
  } cases[] = {{40, 40, 0, SelectCriteria::kAnyPatch, true},
               {41, 50, 0, SelectCriteria::kAnyPatch, false},
               {0, 100, 240, SelectCriteria::kAnyPatch, true},
               {0, 100, 480, SelectCriteria::kAnyPatch, false},
               {0, 100, 0, 0xFFFF, true},
               {0, 100, 0, 3, false}};
  for (const auto& c : cases) {
    SelectCriteria criteria = any;
    criteria.lowPitch = c.lowPitch;
    criteria.highPitch = c.highPitch;
    criteria.duration = c.duration;
    criteria.patch = c.patch;
    b->SelectSpecial(criteria);
    EXPECT_EQ(IsSelected(b), c.selectsB) << c.lowPitch << " " << c.duration << " " << c.patch;
    // Criteria never deselect, so without this a match in one row would still be selected in the
    // next and hide a failure there.
    Selection().DeselectAll();
  }
  SelectCriteria otherTrack = any;
  otherTrack.track = m_env.AddTrack("Bass");
  b->SelectSpecial(otherTrack);
  EXPECT_FALSE(IsSelected(b));
}

TEST_F(NoteEditingTest, TheMidiComparisonSettingComparesMidiPitches) {
  const auto note = AddNote(0, 35, 480);  // middle C, MIDI 60
  SelectCriteria criteria;
  criteria.highTick = 10;
  // The stored pitch of this note is 35, outside 60 to 60. With the setting on, its MIDI pitch 60
  // is compared instead, and the same criteria match.
  criteria.lowPitch = 60;
  criteria.highPitch = 60;
  note->SelectSpecial(criteria);
  EXPECT_FALSE(IsSelected(note));
  m_context.config->SetBool("Preferences.UseMidiForNoteComparison", true);
  // The setting was changed after the context had been built, so the flags are reloaded before the
  // note is asked again.
  m_context.ReloadControlFlags();
  note->SelectSpecial(criteria);
  EXPECT_TRUE(IsSelected(note));
}

TEST_F(NoteEditingTest, AQuaverMadeACrotchetLeavesItsBeamAndALoneBeamIsDissolved) {
  const auto a = AddNote(960, 35, 480);
  const auto b = AddNote(1440, 35, 480);
  const auto beam = BeamNotes({a, b});
  ASSERT_TRUE(m_env.song->IsInList(beam));
  // Opens an operation for the edit alone; the notes and the beam were filed before it and must
  // outlast the Undo below.
  StartOperation();
  NoteEditValues values = ValuesOf(*a);
  // A crotchet is 960 ticks here and a note of that length cannot be beamed, so the edit has to
  // take the note out of its beam.
  values.duration = "960";
  a->EditNote(values, 0);
  EXPECT_EQ(a->GetDuration(), 960);
  EXPECT_EQ(a->GetBeam(), nullptr);
  EXPECT_EQ(b->GetBeam(), nullptr) << "the beam was left with one note";
  EXPECT_FALSE(m_env.song->IsInList(beam));

  // Undo must bring back the same beam object, both notes' links to it and its entry in the song's
  // list, not just the duration.
  m_env.song->Undo();
  EXPECT_EQ(a->GetDuration(), 480);
  EXPECT_EQ(a->GetBeam(), beam);
  EXPECT_EQ(b->GetBeam(), beam);
  EXPECT_TRUE(m_env.song->IsInList(beam));
}

TEST_F(NoteEditingTest, TheNoteEditDialogAppliesEveryValue) {
  // Tick 0 and pitch 30 differ from what ValuesOf writes, so the expected 960 and 35 prove that
  // the position and the spelled pitch were applied.
  const auto note = AddNote(0, 30, 480);
  StartOperation();
  NoteEditValues values = ValuesOf(*note);
  values.velocity = 77;
  values.accidentalIndex = 1;  // sharp
  values.stemDown = true;
  values.headFlipped = true;
  values.drumHead = true;
  values.graceNote = true;
  values.tripletNote = true;
  values.hideTail = true;
  values.accent = "Tenuto";
  values.afterTouch = "0010:05 0020:06";
  values.playStartOffset = 5;
  values.durationOffset = -5;
  values.horizontalOffset = 1.5;
  values.channel = "3";
  // The dialog's offset is in the active unit: 1.5 times 2.0 gives the stored 3.
  m_context.activeUnitsToQvUnits = 2.0;
  test::RecordingSubscriber recorder(m_env.notifier);
  note->EditNote(values, 0);
  EXPECT_EQ(note->GetTick(), 960);
  EXPECT_EQ(note->GetVelocity(), 77);
  EXPECT_EQ(note->GetPitch(), 35);
  EXPECT_EQ(note->GetAccidental().accidental, Accidental::Sharp);
  // Orientation 0 is stem down; the fixture makes its notes with the stem up.
  EXPECT_EQ(note->GetOrientation(), 0);
  EXPECT_TRUE(note->IsHeadFlipped());
  EXPECT_EQ(note->GetHeadType(), HeadType::Drum);
  EXPECT_EQ(note->GetGraceType(), 1);
  EXPECT_EQ(note->GetTripletFlag(), 1);
  EXPECT_TRUE(note->IsTailHidden());
  EXPECT_EQ(note->GetAccent(), Accent::Tenuto);
  EXPECT_EQ(note->GetAfterTouchCount(), 2u);
  EXPECT_EQ(note->GetPlayTickOffset(), 5);
  EXPECT_EQ(note->GetPlayDurationTickOffset(), -5);
  EXPECT_EQ(note->GetXAdjust(), 3);
  EXPECT_EQ(note->GetChannel(), 3) << "the note editor takes the number as it stands";
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount() > 0, true);

  m_env.song->Undo();
  EXPECT_EQ(note->GetTick(), 0);
  EXPECT_EQ(note->GetPitch(), 30);
  EXPECT_EQ(note->GetVelocity(), 100);
  EXPECT_EQ(note->GetAccent(), Accent::None);
  EXPECT_EQ(note->GetAfterTouchCount(), 0u);
}

// A signed position moves the note from where it is (1:2:0, tick 960), in
// the note's own edit as in Edit Selected; a move to before the song's start
// leaves the note at the start.
TEST_F(NoteEditingTest, ASignedPositionMovesTheNoteFromWhereItIs) {
  // A bar is 3840 ticks and a beat 960. "+1:0:0" adds a bar, and "-0:1:10" has its minus on a
  // zero, so the expected result is 960 + 960 + 10 = 1930. "0:-1" lands exactly on 0. "0:-3" would
  // give 960 - 2880 = -1920 and "-1" would give -2880, and both are held at 0.
  const struct {
    const char* text;
    Tick tick;
  } cases[] = {{"+1:0:0", 960 + 3840}, {"-0:1:10", 1930}, {"0:-1", 0}, {"0:-3", 0}, {"-1", 0}};
  for (const auto& c : cases) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (selected ? " in Edit Selected" : " in Edit Note"));
      // A fresh note for each pass, because the moves count from the note's current tick and an
      // earlier pass would shift the start.
      const auto note = AddNote(960, 35, 480);
      StartOperation();
      if (selected) {
        dlg::EditSelectedValues values = Untouched();
        values.beatValue = c.text;
        note->EditSelected(values, 0);
      } else {
        NoteEditValues values = ValuesOf(*note);
        values.beat = c.text;
        note->EditNote(values, 0);
      }
      EXPECT_EQ(note->GetTick(), c.tick);
    }
  }
}

TEST_F(NoteEditingTest, ABadAfterTouchTokenThrowsAndKeepsTheList) {
  const auto note = AddNote(960, 35, 480);
  note->SetAfterTouch({AfterTouch(1, 2)});
  NoteEditValues values = ValuesOf(*note);
  // The first token is well formed and the second is not. The old entry with tick 1 must survive,
  // so the whole text has to be read before the list is replaced.
  values.afterTouch = "0010:05 zz:06";
  EXPECT_THROW(note->EditNote(values, 0), std::invalid_argument);
  ASSERT_EQ(note->GetAfterTouchCount(), 1u);
  EXPECT_EQ(note->GetAfterTouch()[0].GetTick(), 1);

  m_track->SetEditable(false);
  EXPECT_NO_THROW(note->EditNote(values, 0)) << "a locked track does not read the text";
}

TEST_F(NoteEditingTest, EditSelectedFindsPatchesByNameAndLogsTheUnknown) {
  // "Piano" stands at 0 and again at 2, and the first match must win. The patch stored on the note
  // is the index in this list.
  m_context.patchList = {"Piano", "Organ", "Piano", "Strings"};
  const auto note = AddNote(960, 35, 480);
  dlg::EditSelectedValues values = Untouched();
  values.patch = "Piano";
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetPatch(), 0);
  values.patch = "Strings";
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetPatch(), 3);
  values.patch = std::string(dlg::kUsePatchFromLayer);
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetPatch(), 0xFFFF);

  test::LogCapture log;
  // Patch 1 belongs to none of the names tried above, so finding it again shows that the unknown
  // name left the patch alone.
  note->SetPatch(1);
  values.patch = "Kazoo";
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetPatch(), 1);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to find patch Kazoo in patch list"));
}

TEST_F(NoteEditingTest, EditSelectedAppliesGivenValuesAndLogsTextsThatAreNoNumbers) {
  const auto note = AddNote(960, 35, 480);
  dlg::EditSelectedValues values = Untouched();
  values.accent = "Staccato";
  values.isHeadFlipped = true;
  values.isTriplet = true;
  values.isStemDown = true;
  values.horizontalOffset = "2.5";
  values.playStartOffset = "12";
  values.durationOffset = "-7";
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetAccent(), Accent::Staccato);
  EXPECT_TRUE(note->IsHeadFlipped());
  EXPECT_EQ(note->GetTripletFlag(), 1);
  EXPECT_EQ(note->GetOrientation(), 0);
  EXPECT_EQ(note->GetXAdjust(), 3);
  EXPECT_EQ(note->GetPlayTickOffset(), 12);
  EXPECT_EQ(note->GetPlayDurationTickOffset(), -7);

  // Each of the three texts must be logged, so a failed conversion may not stop the ones after it,
  // and the offsets set above stay in force.
  test::LogCapture log;
  values.horizontalOffset = "left";
  values.playStartOffset = "soon";
  values.durationOffset = "later";
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetXAdjust(), 3);
  EXPECT_EQ(note->GetPlayTickOffset(), 12);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to convert left to double."));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to convert soon to Tick."));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to convert later to Tick."));
}

TEST_F(NoteEditingTest, AGraceChangeTakesANoteOutOfABeamWhoseNotesAreNotAllSelected) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto c = AddNote(480, 35, 240);
  const auto beam = BeamNotes({a, b, c});
  // The other two notes are left unselected, which is the condition for taking this one out. Two
  // notes remain and that is enough for a beam; had one remained, the beam would be dissolved as
  // in the crotchet test.
  Select(a);
  dlg::EditSelectedValues values = Untouched();
  values.isGraceNote = true;
  a->EditSelected(values, 0);
  EXPECT_EQ(a->GetBeam(), nullptr);
  EXPECT_EQ(b->GetBeam(), beam) << "two notes keep the beam";
  EXPECT_TRUE(m_env.song->IsInList(beam));
}

TEST_F(NoteEditingTest, GatheringListsTheNotesValues) {
  m_context.patchList = {"Piano", "Organ"};
  const auto note = AddNote(960, 35, 480);
  // The same sets are passed to each call below. A call adds to them and does not clear them,
  // hence the later checks look for one entry instead of comparing whole sets.
  EditSelectedValues values;
  note->GatherEditValues(values);
  EXPECT_EQ(values.beats, (std::set<std::string>{"1:2:0"}));
  EXPECT_EQ(values.patches, (std::set<std::string>{"[Use Patch from Layer]"}));
  EXPECT_EQ(values.tracks, (std::set<std::string>{"Piano"}));
  EXPECT_EQ(values.staves, (std::set<std::string>{"Upper"}));
  EXPECT_EQ(values.channels, (std::set<std::string>{"[Use Channel from Layer]"}));
  EXPECT_EQ(values.midiPitches, (std::set<std::int32_t>{60}));
  EXPECT_EQ(values.spelledPitches, (std::set<EditSelectedValues::SpelledStep>{{28, 1}}));
  EXPECT_EQ(values.horizontalOffsets, (std::set<std::string>{"0.00"}));
  EXPECT_TRUE(values.keySigTypes.empty()) << "no key signature in force";

  // Patch 1 is looked up in the two-name list and gives "Organ". Patch 9 has no name there, so its
  // number is listed as text.
  note->SetPatch(1);
  note->SetChannel(4);
  note->GatherEditValues(values);
  EXPECT_TRUE(values.patches.count("Organ"));
  EXPECT_TRUE(values.channels.count("4"));
  note->SetPatch(9);
  note->GatherEditValues(values);
  EXPECT_TRUE(values.patches.count("9")) << "a patch beyond the list shows its number";
}

TEST_F(NoteEditingTest, RemovingTheMiddleOfATieChainUnlinksItsNeighbours) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto c = AddNote(480, 35, 240);
  const auto ab = TieNotes(a, b);
  const auto bc = TieNotes(b, c);
  StartOperation();
  // Both ties lose an end with this note, so they leave the song and the outer notes drop their
  // links to them. The test's own pointer keeps the removed note readable afterwards.
  m_env.song->DetachFromList(b, ShouldDelete::Delete);
  EXPECT_EQ(a->GetTieRight(), nullptr);
  EXPECT_EQ(c->GetTieLeft(), nullptr);
  EXPECT_FALSE(m_env.song->IsInList(ab));
  EXPECT_FALSE(m_env.song->IsInList(bc));
  EXPECT_EQ(b->GetTieLeft(), ab) << "the removed note keeps its own links";

  m_env.song->Undo();
  EXPECT_TRUE(m_env.song->IsInList(b));
  EXPECT_EQ(a->GetTieRight(), ab);
  EXPECT_EQ(c->GetTieLeft(), bc);
  EXPECT_TRUE(m_env.song->IsInList(ab));
}

TEST_F(NoteEditingTest, ConnectorsAreToldInLinkOrderLeavingOneOut) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto c = AddNote(480, 35, 240);
  const auto left = TieNotes(a, b);
  const auto right = TieNotes(b, c);
  const auto beam = BeamNotes({a, b, c});
  // Subscribed after the ties and the beam are made, so that their own notifications are not
  // recorded.
  test::RecordingSubscriber recorder(m_env.notifier);
  // The argument names the object to pass over. The note is none of its own connectors, so the
  // beam and both ties are told; passing the left tie leaves two.
  b->NotifyLinkedObjects(b.get());
  using Action = test::RecordingSubscriber::Action;
  EXPECT_EQ(recorder.Actions(), (std::vector<Action>{{ActionType::Change, beam.get()},
                                                     {ActionType::Change, left.get()},
                                                     {ActionType::Change, right.get()}}));
  recorder.Clear();
  b->NotifyLinkedObjects(left.get());
  EXPECT_EQ(recorder.Actions().size(), 2u);
}

// The match is exact: a lower-case first letter, a trailing space or an empty text gives Invalid.
// The lookup needs no note, so this test runs without the fixture.
TEST(NoteAccent, NamesGiveTheirAccentAndAnythingElseInvalid) {
  const struct {
    const char* name;
    Accent accent;
  } cases[] = {{"Invalid", Accent::Invalid}, {"None", Accent::None},       {"Staccato", Accent::Staccato},
               {"Staccatissimo", Accent::Staccatissimo}, {"Martelato", Accent::Martelato},
               {"Marcato", Accent::Marcato}, {"Tenuto", Accent::Tenuto}, {"tenuto", Accent::Invalid},
               {"", Accent::Invalid},        {"Tenuto ", Accent::Invalid}};
  for (const auto& c : cases) {
    EXPECT_EQ(Note::AccentFromName(c.name), c.accent) << c.name;
  }
}

}  // namespace
}  // namespace qv
