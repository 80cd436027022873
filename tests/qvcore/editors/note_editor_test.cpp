// The note editor on a real song: the Edit Note dialog shows every property
// of the note, OK writes back what the user changed as one undo step named
// "Edit Note", and nothing else: an unchanged OK, a refused value and a
// locked track leave the note exactly as it was.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/dlg/editnotedlg.h"
#include "qvcore/editors/editor_factory.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/dlg/editor_dialog_templates.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

using D = dlg::EditNoteDlg;

// Sets up a song with two tracks, two staves and one middle C, and runs the real note editor on it
// with a scripted dialog. Tests judge an edit by the note's fields, the dump of the whole song and
// the name of the latest undo step, so a stray change elsewhere in the dump is caught as well.
class NoteEditorTest : public DisplayListFixture, protected ComboChoices {
 protected:
  NoteEditorTest() {
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    // The list index is the patch number: 1 is Organ, 2 is Strings, and the 40 used further down
    // has no entry.
    context.patchList = {"Piano", "Organ", "Strings"};
    // Each drum is named after its index, which is also its MIDI number.
    for (int i = 0; i < 128; ++i) context.drumList.push_back("Drum " + std::to_string(i));
    bass = env.AddTrack("Bass");
    lower = AddStave("Lower");
    crotchet = context.noteNames.GetDuration("Crotchet");
    // Measures positions in the song, while crotchet is the named length used for note durations.
    songCrotchet = env.song->GetCrotchetDuration();
    // Middle C (MIDI 60) at bar 1 beat 2.
    note = AddNote(songCrotchet, 35, crotchet);
    DefineEditorDialogTemplates(dialogs);
    // Files the set-up as a step of its own, so that undoing an edit stops at this song and does
    // not take the note away too.
    env.song->StartNewOperation("Notes", 1);
    // Only id 324 gets a text, the undo name the tests look for; other ids give an empty string.
    // The loader that was in place is kept for the destructor.
    previousStrings = SetResourceStringLoader([](int id) { return id == 324 ? std::string("Edit Note") : std::string(); });
  }
  // The loader is set through a free function and would outlast the fixture, so the earlier one is
  // put back for later tests.
  ~NoteEditorTest() override { SetResourceStringLoader(previousStrings); }

  // Runs the note's editor with the user's script in its dialog (none for
  // an edit that must open no dialog).
  bool Edit(FakeDialogs::Script user) {
    // With no script nothing is queued, and the caller can then check that no dialog was opened.
    if (user) dialogs.Then(D::kTemplateId, std::move(user));
    const dlg::EditorFactory editors{&context, &env.notifier, &factory};
    // The editor is fetched by object type, so the factory's choice for a note is tested too. The
    // result is true after an OK that changed the note; an unchanged OK, a refused value followed
    // by Cancel, and a locked track give false.
    return editors.Create(ObjectType::Note, DisplayObjectType::Note)->Edit(*note);
  }
  // Names the step that the next Undo would take back.
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }

  std::shared_ptr<Track> bass;
  std::shared_ptr<Stave> lower;
  Tick crotchet = 0;
  Tick songCrotchet = 0;
  ResourceStringLoader previousStrings;
  std::shared_ptr<Note> note;
  FakeWindowFactory factory;
  // Built from factory, which must stay declared above it because members are constructed in order
  // of declaration.
  FakeDialogs dialogs{factory};
};

TEST_F(NoteEditorTest, TheDialogShowsEveryPropertyOfTheNote) {
  note->SetVelocity(90);
  note->SetChannel(3);
  note->SetPatch(1);
  // Two stored units make one shown unit, so the offset of 5 below has to read 2.5.
  context.activeUnitsToQvUnits = 2.0;
  note->SetXAdjust(5);
  note->SetPlayTickOffset(-4);
  note->SetPlayDurationTickOffset(7);
  // Shown as hex pairs of offset and value: 16 and 64 become 0010:40, 48 and 32 become 0030:20,
  // each followed by a blank.
  note->SetAfterTouch({AfterTouch(16, 64), AfterTouch(48, 32)});
  note->SetHeadFlipped(true);
  note->SetTailHidden(true);
  note->SetAccent(static_cast<int>(Accent::Tenuto));
  // Pitch counts staff steps, seven to an octave, with middle C at 35. Step 36 is therefore D,
  // MIDI 62, and the sharp makes it 63.
  note->SetPitchAndAccidental(36, Accidental::Sharp);  // D sharp 4
  Edit([&](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(D::kBeat).text, "1:2:0");
    EXPECT_EQ(p.Control(D::kVelocity).text, "90");
    EXPECT_EQ(Selected(p, D::kChannel), "3");
    EXPECT_EQ(Selected(p, D::kDuration), "Crotchet");
    EXPECT_EQ(Selected(p, D::kPatch), "Organ");
    EXPECT_EQ(Selected(p, D::kTrack), "Piano");
    EXPECT_EQ(Selected(p, D::kStave), "Piano");
    EXPECT_EQ(p.Control(D::kAfterTouch).text, "0010:40 0030:20 ");
    EXPECT_EQ(p.Control(D::kHorizontalOffset).text, "2.5");
    EXPECT_EQ(p.Control(D::kPlayStartOffset).text, "-4");
    EXPECT_EQ(p.Control(D::kDurationOffset).text, "7");
    EXPECT_EQ(Selected(p, D::kOctave), "4");
    EXPECT_EQ(Selected(p, D::kNoteLetter), "D");
    EXPECT_EQ(p.Control(D::kMidi).text, "63");
    EXPECT_EQ(Selected(p, D::kDrum), "Drum 63");
    EXPECT_EQ(p.Control(3354).check, 1) << "Sharp";
    EXPECT_EQ(p.Control(D::kHeadFlipped).check, 1);
    EXPECT_EQ(p.Control(D::kHideTail).check, 1);
    EXPECT_EQ(p.Control(D::kDrumHead).check, 0);
    EXPECT_EQ(p.Control(D::kStemDown).check, 0);
    EXPECT_EQ(Selected(p, D::kAccent), "Tenuto");
    EXPECT_FALSE(p.Control(D::kDetachBeam).enabled) << "the note has no beam";
    EXPECT_FALSE(p.Control(D::kGraceNote).enabled) << "the note is no grace note";
    // The MIDI field and the drum list take turns: the number is visible while the drum head box
    // is clear, the list once it is ticked.
    EXPECT_TRUE(p.Control(D::kMidi).visible);
    EXPECT_FALSE(p.Control(D::kDrum).visible);
    p.PressCancel();
  });
  EXPECT_EQ(dialogs.opened, std::vector<int>{D::kTemplateId});
}

TEST_F(NoteEditorTest, OkWritesEveryChangedFieldBackAsOneUndoStep) {
  // The edit works inside the dialog, and the check reads the note after OK and before the undo.
  struct Case {
    const char* name;
    std::function<void(FakeDialogPeer&)> edit;
    std::function<void()> check;
    // What the note holds before, where the edit needs another start.
    std::function<void()> shape = {};
  };
  // Position 2:1:5 is one bar of four crotchets plus 5 ticks. Taking the channel from the layer is
  // stored as 255, and that case first sets channel 12 so that the choice is a real change.
  const Case cases[] = {
      {"beat", [](FakeDialogPeer& p) { p.Type(D::kBeat, "2:1:5"); },
       [&] { EXPECT_EQ(note->GetTick(), 4 * songCrotchet + 5); }},
      {"velocity", [](FakeDialogPeer& p) { p.Type(D::kVelocity, "77"); },
       [&] { EXPECT_EQ(note->GetVelocity(), 77); }},
      {"channel", [](FakeDialogPeer& p) { Choose(p, D::kChannel, "12"); },
       [&] { EXPECT_EQ(note->GetChannel(), 12); }},
      {"channel of the track", [](FakeDialogPeer& p) { Choose(p, D::kChannel, "[Use Channel from Layer]"); },
       [&] { EXPECT_EQ(note->GetChannel(), 255); }, [&] { note->SetChannel(12); }},
      {"duration", [](FakeDialogPeer& p) { Choose(p, D::kDuration, "Minim"); },
       [&] { EXPECT_EQ(note->GetDuration(), 2 * crotchet); }},
      {"patch", [](FakeDialogPeer& p) { Choose(p, D::kPatch, "Strings"); },
       [&] { EXPECT_EQ(note->GetPatch(), 2); }},
      {"track", [](FakeDialogPeer& p) { Choose(p, D::kTrack, "Bass"); },
       [&] { EXPECT_EQ(note->GetTrack(), bass); }},
      {"stave", [](FakeDialogPeer& p) { Choose(p, D::kStave, "Lower"); },
       [&] { EXPECT_EQ(note->GetStave(), lower); }},
      {"pitch", [](FakeDialogPeer& p) {
         Choose(p, D::kOctave, "5");
         Choose(p, D::kNoteLetter, "E");
         p.Click(3355);  // Flat
       },
       [&] {
         // One octave above middle C is 35+7, and E lies two steps higher, which gives 44. The
         // flat is kept separately and does not alter the step.
         EXPECT_EQ(note->GetPitch(), 44);
         EXPECT_EQ(note->GetAccidental().accidental, Accidental::Flat);
       }},
      {"horizontal offset",
       [&](FakeDialogPeer& p) {
         // Changed while the dialog is open, so the typed text must be converted with the unit in
         // force at that time: -3.5 times 2 is -7.
         context.activeUnitsToQvUnits = 2.0;
         p.Type(D::kHorizontalOffset, "-3.5");
       },
       [&] {
         EXPECT_EQ(note->GetXAdjust(), -7);
         // The remaining cases share this context and expect the plain unit.
         context.activeUnitsToQvUnits = 1.0;
       }},
      {"play start offset", [](FakeDialogPeer& p) { p.Type(D::kPlayStartOffset, "12"); },
       [&] { EXPECT_EQ(note->GetPlayTickOffset(), 12); }},
      {"duration offset", [](FakeDialogPeer& p) { p.Type(D::kDurationOffset, "-9"); },
       [&] { EXPECT_EQ(note->GetPlayDurationTickOffset(), -9); }},
      {"after touch", [](FakeDialogPeer& p) { p.Type(D::kAfterTouch, "0010:40 0030:20"); },
       [&] { EXPECT_EQ(AfterTouchListToText(note->GetAfterTouch()), "0010:40 0030:20 "); }},
      {"head flipped", [](FakeDialogPeer& p) { p.Click(D::kHeadFlipped); },
       [&] { EXPECT_TRUE(note->IsHeadFlipped()); }},
      {"drum head", [](FakeDialogPeer& p) { p.Click(D::kDrumHead); },
       [&] { EXPECT_EQ(note->GetHeadType(), HeadType::Drum); }},
      {"triplet", [](FakeDialogPeer& p) { p.Click(D::kTripletNote); },
       [&] { EXPECT_NE(note->GetTripletFlag(), 0); }},
      {"stem down", [](FakeDialogPeer& p) { p.Click(D::kStemDown); },
       [&] { EXPECT_EQ(note->GetOrientation(), static_cast<int>(Orientation::Down)); }},
      {"hide tail", [](FakeDialogPeer& p) { p.Click(D::kHideTail); },
       [&] { EXPECT_TRUE(note->IsTailHidden()); }},
      {"accent", [](FakeDialogPeer& p) { Choose(p, D::kAccent, "Staccato"); },
       [&] { EXPECT_EQ(note->GetAccent(), Accent::Staccato); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shape) {
      c.shape();
      // Closes the preparation as a separate step; otherwise the Undo below would take it back
      // together with the edit.
      env.song->StartNewOperation("Shape", 1);
    }
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::string undoName = UndoName();
    EXPECT_TRUE(Edit([&c](FakeDialogPeer& p) {
      c.edit(p);
      p.PressOk();
    }));
    c.check();
    // Must be taken before the Undo, as it is what Redo is compared with.
    const std::vector<std::string> edited = DumpSong(*env.song);
    EXPECT_EQ(UndoName(), "Edit Note");
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before) << "undo gives back the song";
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), edited) << "redo gives back the edit";
    // Leaves the song as it was before the edit, so that the next case does not build on this one.
    env.song->Undo();
  }
}

// The three boxes that act on what the note is joined to: a beamed grace
// note loses its beam or its grace, each as one undo step, and Select
// Attached selects its beam partner without changing the song.
TEST_F(NoteEditorTest, DetachBeamGraceNoteAndSelectAttachedActOnABeamedGraceNote) {
  // The partner begins where the note ends once the next line has halved it, so the two fill one
  // beat.
  const std::shared_ptr<Note> partner = AddNote(songCrotchet + crotchet / 2, 36, crotchet / 2);
  note->SetDuration(crotchet / 2, 0);
  const std::shared_ptr<Beam> beam = BeamNotes({note, partner});
  // With type 1 the grace note box is enabled and ticked, which both cases rely on.
  note->SetGraceType(1);
  env.song->StartNewOperation("Grace", 1);
  struct Case {
    const char* name;
    int box;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"detach beam", D::kDetachBeam, [&] { EXPECT_EQ(note->GetBeam(), nullptr); }},
      {"grace note", D::kGraceNote, [&] { EXPECT_EQ(note->GetGraceType(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = DumpSong(*env.song);
    EXPECT_TRUE(Edit([&c](FakeDialogPeer& p) {
      // Both boxes are disabled for a plain note, so this shows that the beam and the grace type
      // enable them.
      EXPECT_TRUE(p.Control(c.box).enabled);
      EXPECT_EQ(p.Control(D::kGraceNote).check, 1);
      p.Click(c.box);
      p.PressOk();
    }));
    c.check();
    EXPECT_EQ(UndoName(), "Edit Note");
    const std::vector<std::string> edited = DumpSong(*env.song);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before) << "undo gives back the song";
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), edited) << "redo gives back the edit";
    env.song->Undo();
  }
  // An OK places the beams of the selected notes afresh; the fixture's beam
  // was placed by hand.
  beam->AutoBeam();
  // Taken after the beam is placed afresh, or that placement would count as a change made by the
  // dialog.
  const std::vector<std::string> before = DumpSong(*env.song);
  Edit([](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(D::kSelectAttached).check, 0);
    p.Click(D::kSelectAttached);
    p.PressOk();
  });
  const ISelectList* selection = env.song->GetSelectList();
  EXPECT_TRUE(selection->Contains(partner.get())) << "the beam partner is selected";
  EXPECT_TRUE(selection->Contains(beam.get()));
  EXPECT_EQ(DumpSong(*env.song), before) << "selecting changes no note";
}

// A selected note moved to another stave or track leaves its tie and its
// beam behind: a connector never joins notes of two staves or tracks.
TEST_F(NoteEditorTest, ANoteMovedToAnotherStaveOrTrackLetsGoOfItsTieAndBeam) {
  // The tied note repeats pitch 35 a crotchet later, while the beamed one fills the half beat just
  // before the note.
  const std::shared_ptr<Note> tied = AddNote(songCrotchet + crotchet, 35, crotchet);
  const std::shared_ptr<Note> beamed = AddNote(songCrotchet - crotchet / 2, 36, crotchet / 2);
  note->SetDuration(crotchet / 2, 0);
  TieNotes(note, tied);
  BeamNotes({beamed, note});
  env.song->StartNewOperation("Joined", 1);
  struct Case {
    const char* name;
    int control;
    const char* choice;
  };
  for (const Case& k : {Case{"stave", D::kStave, "Lower"}, Case{"track", D::kTrack, "Bass"}}) {
    SCOPED_TRACE(k.name);
    env.song->GetSelectList()->AddObject(note);
    const std::vector<std::string> before = DumpSong(*env.song);
    // In the second round these also prove that undoing the move to another stave restored the tie
    // and the beam.
    ASSERT_NE(note->GetTieRight(), nullptr);
    ASSERT_NE(note->GetBeam(), nullptr);
    EXPECT_TRUE(Edit([&k](FakeDialogPeer& p) {
      Choose(p, k.control, k.choice);
      p.PressOk();
    }));
    EXPECT_EQ(note->GetTieRight(), nullptr);
    // Both ends of the tie are checked, since a pointer left on the other note would still join
    // them.
    EXPECT_EQ(tied->GetTieLeft(), nullptr);
    EXPECT_EQ(note->GetBeam(), nullptr);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
  }
}

TEST_F(NoteEditorTest, AnUnchangedOkChangesNothingEvenWhereTheDialogCannotShowTheValueExactly) {
  struct Case {
    const char* name;
    std::function<void()> shape;
  };
  // None of these values survives a trip through the controls, so OK may write only what the user
  // changed. Steps 3 and 90 lie outside the octave list, and patch 40 has no name. D double flat
  // sounds as middle C, so going by its MIDI number would lose the spelling.
  const Case cases[] = {
      {"octave below the list", [&] { note->SetPitchAndAccidental(3, Accidental::None); }},
      {"octave above the list", [&] { note->SetPitchAndAccidental(90, Accidental::None); }},
      {"patch beyond the list", [&] { note->SetPatch(40); }},
      {"channel beyond the list", [&] { note->SetChannel(20); }},
      {"length without a name", [&] { note->SetDuration(crotchet + 1, 0); }},
      {"offset in an awkward unit",
       [&] {
         // 7 divided by 0.3 is 23.33 and so on, which no short text gives back exactly.
         context.activeUnitsToQvUnits = 0.3;
         note->SetXAdjust(7);
       }},
      {"another grace type", [&] { note->SetGraceType(2); }},
      {"a spelled pitch", [&] { note->SetPitchAndAccidental(36, Accidental::DoubleFlat); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shapes are not undone between cases, so the patch, channel, length and unit set by earlier
    // ones stay in force for those after them.
    c.shape();
    env.song->StartNewOperation("Shape", 1);
    const std::vector<std::string> before = DumpSong(*env.song);
    // The name alone would miss an extra step that was also called "Shape", so the count is
    // compared too.
    const std::uint64_t records = env.undoManager.GetUndo()->GetUndoCount();
    EXPECT_FALSE(Edit([](FakeDialogPeer& p) { p.PressOk(); }));
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), records) << "nothing changed, so no step";
    EXPECT_EQ(UndoName(), "Shape");
  }
}

TEST_F(NoteEditorTest, ARefusedValueKeepsTheDialogOpenAndTheNoteUntouched) {
  struct Case {
    const char* name;
    std::function<void(FakeDialogPeer&)> edit;
    std::string message;
  };
  // In a bar of four beats, 2:5 is the first beat too many. A signed position counts from the
  // note, which starts one beat into the song: 0:-2 would land a beat before the start, and +0:1:1
  // one tick beyond beat 3, where the song has already ended.
  const Case cases[] = {
      {"velocity", [](FakeDialogPeer& p) { p.Type(D::kVelocity, "200"); }, "127"},
      {"beat", [](FakeDialogPeer& p) { p.Type(D::kBeat, "x"); }, "Invalid beat value"},
      {"beat past its bar", [](FakeDialogPeer& p) { p.Type(D::kBeat, "1:176"); }, "Invalid beat value"},
      {"beat one past its bar", [](FakeDialogPeer& p) { p.Type(D::kBeat, "2:5"); }, "Invalid beat value"},
      // The note, at 1:2:0 in a song that ends with it before beat 3, moved
      // out of the song by a signed position.
      {"signed beat before the start", [](FakeDialogPeer& p) { p.Type(D::kBeat, "-1:1"); }, "Invalid beat value"},
      {"signed beat a beat before the start", [](FakeDialogPeer& p) { p.Type(D::kBeat, "0:-2"); },
       "Invalid beat value"},
      {"signed beat past the end", [](FakeDialogPeer& p) { p.Type(D::kBeat, "+0:1:1"); }, "Invalid beat value"},
      {"after touch", [](FakeDialogPeer& p) { p.Type(D::kAfterTouch, "0010:40 zz:1"); }, "after touch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::string undoName = UndoName();
    std::vector<std::string> messages;
    bool open = false;
    EXPECT_FALSE(Edit([&](FakeDialogPeer& p) {
      // A valid change goes in first, so a dialog that wrote fields one by one before meeting the
      // bad value would show up in the dump. In the velocity case the bad value simply replaces
      // it.
      p.Type(D::kVelocity, "64");
      c.edit(p);
      p.PressOk();
      // Read before Cancel, which ends the dialog in any case.
      open = !p.ended;
      messages = p.messages;
      p.PressCancel();
    }));
    EXPECT_TRUE(open);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), undoName);
  }
}

TEST_F(NoteEditorTest, ANoteOnALockedTrackOrMovedOntoOneIsRefusedWithAMessage) {
  const std::vector<std::string> before = DumpSong(*env.song);
  const std::string undoName = UndoName();
  {
    // Each block has its own box, so the count of one call covers that block alone.
    ScriptedMessageBox box{kAnswerOk};
    track->SetEditable(false);
    EXPECT_FALSE(Edit(nullptr));
    EXPECT_TRUE(dialogs.opened.empty()) << "no dialog for a note that cannot change";
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_NE(box.Calls()[0].text.find("\"Piano\" is locked"), std::string::npos) << box.Calls()[0].text;
    // The second block needs this track open again, or the editor would refuse before showing its
    // dialog.
    track->SetEditable(true);
  }
  {
    ScriptedMessageBox box{kAnswerOk};
    // Now only the target track is locked, so the dialog opens and the refusal has to come at OK.
    bass->SetEditable(false);
    EXPECT_FALSE(Edit([](FakeDialogPeer& p) {
      // This change would be fine on its own; it must be dropped along with the refused move.
      p.Type(D::kVelocity, "20");
      Choose(p, D::kTrack, "Bass");
      p.PressOk();
    }));
    ASSERT_EQ(box.Calls().size(), 1u);
    // The track is unlocked again at the end of this line, before the song is compared with its
    // first dump.
    EXPECT_NE(box.Calls()[0].text.find("\"Bass\" is locked"), std::string::npos) << box.Calls()[0].text;    bass->SetEditable(true);
  }
  EXPECT_EQ(DumpSong(*env.song), before) << "nothing half applied";
  EXPECT_EQ(UndoName(), undoName);
}

TEST_F(NoteEditorTest, ThePitchControlsFollowEachOther) {
  Edit([](FakeDialogPeer& p) {
    // The note starts as C in octave 4, so choosing A gives MIDI 69 and the sharp that follows
    // gives 70.
    Choose(p, D::kNoteLetter, "A");
    EXPECT_EQ(p.Control(D::kMidi).text, "69");
    EXPECT_EQ(Selected(p, D::kDrum), "Drum 69");
    p.Click(3354);  // Sharp
    EXPECT_EQ(p.Control(D::kMidi).text, "70");

    p.Type(D::kMidi, "61");
    // Typing alone is not enough here: the lists are expected to follow once the focus leaves the
    // field.
    p.dialog.OnEditKillFocus(D::kMidi);
    EXPECT_EQ(Selected(p, D::kOctave), "4");
    EXPECT_EQ(Selected(p, D::kNoteLetter), "C");
    // MIDI 61 could be C sharp or D flat, and the key decides the spelling.
    EXPECT_EQ(p.Control(3354).check, 1) << "C sharp in C major";
    EXPECT_EQ(Selected(p, D::kDrum), "Drum 61");

    p.Click(D::kDrumHead);
    EXPECT_FALSE(p.Control(D::kMidi).visible);
    EXPECT_TRUE(p.Control(D::kDrum).visible);
    // The index is the MIDI number. 38 is two semitones above 36, the C two octaves below middle
    // C, hence D in octave 2.
    p.ChooseItem(D::kDrum, 38);
    EXPECT_EQ(p.Control(D::kMidi).text, "38");
    EXPECT_EQ(Selected(p, D::kOctave), "2");
    EXPECT_EQ(Selected(p, D::kNoteLetter), "D");

    // A MIDI number beyond the octave list brings its octave into it.
    p.Click(D::kDrumHead);
    // 12 is four octaves below middle C, so the octave becomes 0.
    p.Type(D::kMidi, "12");
    p.dialog.OnEditKillFocus(D::kMidi);
    EXPECT_EQ(Selected(p, D::kOctave), "0");
    p.PressCancel();
  });
}

// The pitch is what the field changed last says, whether OK comes with the
// focus still in that field (Enter) or after leaving it; a spelling chosen
// in the pitch lists is kept. A beat inside its bar is taken, to its last
// tick, and a signed one moves the note from where it is.
TEST_F(NoteEditorTest, TheFieldChangedLastDecidesHoweverTheDialogIsClosed) {
  struct Case {
    const char* name;
    std::function<void(FakeDialogPeer&)> edit;
    int midi;
    // The stored staff step, checked beside the MIDI number because two spellings can share one
    // number.
    int step;
    // Where the note ends up: crotchets and ticks from the song's start.
    int crotchets = 1;
    Tick ticks = 0;
  };
  // Stands for leaving a field with Tab. Cases that skip it press OK with the typed text not yet
  // passed on to the other controls.
  const auto leave = [](FakeDialogPeer& p, int id) { p.dialog.OnEditKillFocus(id); };
  // Position 2:4:7 is four crotchets for the first bar, three more to beat 4 and 7 ticks. The
  // signed ones start from the note's single crotchet: 0:-1 goes back to 0, and +0:0:7 adds 7
  // ticks.
  const Case cases[] = {
      {"MIDI, Enter", [](FakeDialogPeer& p) { p.Type(D::kMidi, "64"); }, 64, 37},
      {"MIDI, Tab then OK", [&](FakeDialogPeer& p) { p.Type(D::kMidi, "64"); leave(p, D::kMidi); }, 64, 37},
      {"letter after MIDI",
       [&](FakeDialogPeer& p) {
         p.Type(D::kMidi, "64");
         leave(p, D::kMidi);
         // The letter comes last and wins, but keeps octave 4 from the typed number: G is step 39,
         // MIDI 67.
         Choose(p, D::kNoteLetter, "G");
       },
       67, 39},
      {"MIDI after letter, Enter",
       [](FakeDialogPeer& p) {
         Choose(p, D::kNoteLetter, "G");
         // The same two fields in the opposite order: the number now wins, and 62 is D, step 36.
         p.Type(D::kMidi, "62");
       },
       62, 36},
      {"B sharp stays B sharp",
       [](FakeDialogPeer& p) {
         // B in octave 4 is MIDI 71 and step 41, and the sharp makes it 72. That is also the
         // number of the C above, step 42, so respelling it from the number would fail the step
         // check.
         Choose(p, D::kNoteLetter, "B");
         p.Click(3354);  // Sharp
       },
       72, 41},
      {"last beat of the bar", [](FakeDialogPeer& p) { p.Type(D::kBeat, "2:4:7"); }, 60, 35, 7, 7},
      // A signed position moves the note from where it is: back to the
      // song's start, or on inside the song.
      {"signed beat back to the start", [](FakeDialogPeer& p) { p.Type(D::kBeat, "0:-1"); }, 60, 35, 0},
      {"signed ticks on", [](FakeDialogPeer& p) { p.Type(D::kBeat, "+0:0:7"); }, 60, 35, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = DumpSong(*env.song);
    EXPECT_TRUE(Edit([&c](FakeDialogPeer& p) {
      c.edit(p);
      p.PressOk();
      // On failure the dialog's last message is printed, which tells why OK was refused.
      EXPECT_TRUE(p.ended) << (p.messages.empty() ? "" : p.messages.back());
    }));
    EXPECT_EQ(note->GetMidiPitch(), c.midi);
    EXPECT_EQ(static_cast<int>(note->GetPitch()), c.step);
    EXPECT_EQ(note->GetTick(), c.crotchets * songCrotchet + c.ticks);
    // Puts the note back to middle C on beat 2, the place the signed positions are measured from.
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
  }
}

}  // namespace
}  // namespace qv::test
